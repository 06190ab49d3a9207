# flite ships no pkg-config file: find its libraries one by one and wrap them
# in an imported target.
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
  INTERFACE_LINK_LIBRARIES "${_flite_paths};m")
