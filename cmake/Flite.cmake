# flite ships no pkg-config file: find its libraries one by one and wrap them
# in an imported target. Only flite itself is linked: a voice's library is
# opened when the voice is first used (FliteVoice), because loading the five
# voices' libraries costs every engine process about 5 MB of memory and their
# relocation at start, for voices most readings never use. They are still
# looked for here, so a build without them fails early.
set(_flite_libs flite_cmu_us_kal16 flite_cmu_us_kal flite_cmu_us_slt flite_cmu_us_awb
                flite_cmu_us_rms flite_usenglish flite_cmulex flite)
set(_flite_paths)
foreach(_lib IN LISTS _flite_libs)
  find_library(FLITE_${_lib}_LIBRARY NAMES ${_lib} REQUIRED)
  list(APPEND _flite_paths ${FLITE_${_lib}_LIBRARY})
endforeach()
find_path(FLITE_INCLUDE_DIR NAMES flite/flite.h REQUIRED)
add_library(Flite::Flite INTERFACE IMPORTED)
set_target_properties(Flite::Flite PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${FLITE_INCLUDE_DIR}/flite"
  INTERFACE_LINK_LIBRARIES "${FLITE_flite_LIBRARY};${CMAKE_DL_LIBS};m")
