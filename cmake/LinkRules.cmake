# Which libraries a target may never reach, checked when the build is
# configured: a rule written down here holds even when someone adds a link
# to a library that itself brings the forbidden one along.

# Every target reachable from `target` through its link libraries, direct or
# transitive, into the variable named by `out`.
function(vexlora_linked_targets target out)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND pending ${aliased})
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libraries ${current} ${property})
      if(NOT libraries)
        continue()
      endif()
      foreach(library IN LISTS libraries)
        # Static libraries name their private links as $<LINK_ONLY:name>.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
        list(APPEND pending ${library})
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Stops the configuration when `target` reaches any of the libraries after it.
function(vexlora_forbid_links target)
  vexlora_linked_targets(${target} reached)
  foreach(forbidden IN LISTS ARGN)
    if(forbidden IN_LIST reached)
      message(FATAL_ERROR "${target} must not link ${forbidden} (directly or through another library)")
    endif()
  endforeach()
endfunction()
