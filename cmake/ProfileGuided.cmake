# Profile-guided optimisation for the engine, the game and their apps.
#
# scripts/train-profile builds an instrumented racer (RACER_PROFILE=generate), plays headless races
# with it and leaves the counts in RACER_PROFILE_DIR. A build with RACER_PROFILE=use lays out,
# inlines and unrolls its hot paths by those counts. The counts are matched by object path below
# the build folder, so the training folder and the optimised folder need not be the same; code
# changed since the training keeps its ordinary optimisation (retrain to catch up). Neither mode
# changes a result: the floating-point rules are the same as in any other build.
set(RACER_PROFILE "" CACHE STRING "Profile-guided optimisation: generate, use, or empty for none")
set_property(CACHE RACER_PROFILE PROPERTY STRINGS "" generate use)
set(RACER_PROFILE_DIR ${PROJECT_SOURCE_DIR}/build/profile CACHE PATH
  "Where the training runs write the profile and optimised builds read it")

set(RACER_PROFILE_OPTIONS "")
if(RACER_PROFILE STREQUAL "generate")
  # Atomic counters: the preference writer's thread runs instrumented code too.
  set(RACER_PROFILE_OPTIONS -fprofile-generate=${RACER_PROFILE_DIR}
    -fprofile-prefix-path=${PROJECT_BINARY_DIR} -fprofile-update=atomic)
  add_link_options(-fprofile-generate=${RACER_PROFILE_DIR})
elseif(RACER_PROFILE STREQUAL "use")
  if(EXISTS ${RACER_PROFILE_DIR}/trained)
    # Untrained code (the fire demo, the tools) is optimised as without a profile, not for size.
    set(RACER_PROFILE_OPTIONS -fprofile-use=${RACER_PROFILE_DIR}
      -fprofile-prefix-path=${PROJECT_BINARY_DIR} -fprofile-partial-training
      -Wno-missing-profile -Wno-coverage-mismatch)
    message(STATUS "Optimising with the profile in ${RACER_PROFILE_DIR}")
  else()
    message(STATUS "No profile in ${RACER_PROFILE_DIR} (scripts/train-profile makes one): "
      "ordinary optimisation")
  endif()
elseif(NOT RACER_PROFILE STREQUAL "")
  message(FATAL_ERROR "RACER_PROFILE must be generate, use or empty, not \"${RACER_PROFILE}\"")
endif()
add_compile_options(${RACER_PROFILE_OPTIONS})

# Builds the calling folder's own sources without the profile (tests and benchmarks: nothing
# trains them, and what they measure is the libraries' code).
function(racer_plain_optimisation)
  if(NOT RACER_PROFILE_OPTIONS)
    return()
  endif()
  get_directory_property(options COMPILE_OPTIONS)
  list(REMOVE_ITEM options ${RACER_PROFILE_OPTIONS})
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()
