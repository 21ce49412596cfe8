# Compiles and links run in Ninja job pools sized to the machine, so that a build on all cores of a
# laptop stays inside its memory: one grouped unit takes up to 3 GB to compile, and Ninja's default
# of one job per core (plus two) took 22 GB of a 24 GB machine.
#
# The pools are sized at every configure from the memory this process may use (the machine's, or
# a lower limit of its control group) and the heaviest compile's measured peak: the compiles and
# links that may run at once, each at that peak, fit in 70 % of the memory less a reserve for the
# rest of the system, and never outnumber the processors this process may run on by more than one,
# or on a machine of fewer than four processors twice them (a compile waiting on the disk leaves
# its processor to the next one; on a busy machine the extra compiles also keep the build's share
# of the processors: a cold build on two processors beside two busy processes took 15.6 minutes
# with three compiles, 18.9 with two, and side by side with three 17.4 minutes, with four 16.0). Set
# PLOXEN_COMPILE_JOBS and PLOXEN_LINK_JOBS to choose them by hand (empty: sized as above), as cache
# entries (-D, kept by the build folder) or in the environment of the configure step
# (PLOXEN_COMPILE_JOBS=2 scripts/test), where the cache leaves them empty.

set(PLOXEN_COMPILE_JOBS "" CACHE STRING
  "Compile jobs run at once (empty: sized from the machine's memory and processors)")
set(PLOXEN_LINK_JOBS "" CACHE STRING
  "Link jobs run at once (empty: sized from the machine's memory and processors)")

# The heaviest compile's peak resident memory in MB, by build type, measured with
# scripts/compile-peaks on a cold build (GCC 12, Debian 12, 2026-12-31): src/app's first group in
# Release (3.05 GB), RelWithDebInfo (2.74 GB) and the sanitizers' Debug build (4.74 GB); a plain
# Debug build is taken to need no more than the sanitizers' one. Measure again after a change that
# moves them.
set(PLOXEN_COMPILE_PEAK_MB_Release 3100)
set(PLOXEN_COMPILE_PEAK_MB_MinSizeRel 3100)
set(PLOXEN_COMPILE_PEAK_MB_RelWithDebInfo 2800)
set(PLOXEN_COMPILE_PEAK_MB_Debug 4800)
set(PLOXEN_COMPILE_PEAK_MB_Sanitize 4800)
# lld links the core library in 0.53 GB, every other binary in less.
set(PLOXEN_LINK_PEAK_MB 600)
# Left for the desktop and the rest of the system beside the build.
set(PLOXEN_BUILD_RESERVE_MB 512)

# The memory limit of this process's control group in MB, or nothing where none is set: cgroup v2
# (memory.max) and v1 (memory.limit_in_bytes), the lowest along the path to the root. `root` stands
# for / (a test's own tree).
function(ploxen_cgroup_memory_limit_mb out root)
  set(limit "")
  if(EXISTS ${root}/proc/self/cgroup)
    file(STRINGS ${root}/proc/self/cgroup lines)
    foreach(line IN LISTS lines)
      set(base "")
      set(file "")
      if(line MATCHES "^0::(.*)$" AND EXISTS ${root}/sys/fs/cgroup/cgroup.controllers)
        set(base ${root}/sys/fs/cgroup)
        set(file memory.max)
      elseif(line MATCHES "^[0-9]+:[^:]*memory[^:]*:(.*)$")
        set(base ${root}/sys/fs/cgroup/memory)
        set(file memory.limit_in_bytes)
      else()
        continue()
      endif()
      set(path "${CMAKE_MATCH_1}")
      while(TRUE)
        if(EXISTS "${base}${path}/${file}")
          file(READ "${base}${path}/${file}" value)
          string(STRIP "${value}" value)
          # "max" (v2) or a value near 2^63 (v1, 19 digits) means no limit; MB keeps the numbers in
          # range.
          string(LENGTH "${value}" digits)
          if(value MATCHES "^[0-9]+$" AND digits LESS 19)
            math(EXPR mb "${value} / 1048576")
            if(limit STREQUAL "" OR mb LESS limit)
              set(limit ${mb})
            endif()
          endif()
        endif()
        if(path STREQUAL "/" OR path STREQUAL "")
          break()
        endif()
        cmake_path(GET path PARENT_PATH path)
      endwhile()
    endforeach()
  endif()
  set(${out} "${limit}" PARENT_SCOPE)
endfunction()

# The compile and link jobs that fit `memory_mb` of memory and `cores` processors, each compile at
# `compile_peak` MB: as many compiles as fit in 70 % of the memory less the reserve, beside two
# links (one where that leaves no compile), and never more compiles than one more than the
# processors, or twice the processors where there are fewer than four. At least one
# of each; `fits` is false where even that does not fit.
function(ploxen_job_pool_sizes memory_mb cores compile_peak compile_out link_out fits_out)
  math(EXPR budget "${memory_mb} * 70 / 100 - ${PLOXEN_BUILD_RESERVE_MB}")
  set(link_jobs 1)
  math(EXPR two_links "2 * ${PLOXEN_LINK_PEAK_MB} + ${compile_peak}")
  if(cores GREATER 1 AND budget GREATER_EQUAL two_links)
    set(link_jobs 2)
  endif()
  math(EXPR compile_jobs "(${budget} - ${link_jobs} * ${PLOXEN_LINK_PEAK_MB}) / ${compile_peak}")
  set(fits TRUE)
  if(compile_jobs LESS 1)
    set(compile_jobs 1)
    set(fits FALSE)
  endif()
  math(EXPR most_compiles "${cores} + 1")
  if(cores LESS 4)
    math(EXPR most_compiles "${cores} * 2")
  endif()
  if(compile_jobs GREATER most_compiles)
    set(compile_jobs ${most_compiles})
  endif()
  set(${compile_out} ${compile_jobs} PARENT_SCOPE)
  set(${link_out} ${link_jobs} PARENT_SCOPE)
  set(${fits_out} ${fits} PARENT_SCOPE)
endfunction()

# The number of jobs set by hand in `variable` (a cache entry, else the configure step's
# environment), or nothing where it is not set. Anything but a whole number stops the configure.
function(ploxen_jobs_set_by_hand variable out)
  set(chosen "${${variable}}")
  if(chosen STREQUAL "" AND DEFINED ENV{${variable}})
    set(chosen "$ENV{${variable}}")
  endif()
  if(NOT chosen STREQUAL "" AND NOT chosen MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "${variable} must be a whole number of jobs, not '${chosen}'")
  endif()
  set(${out} "${chosen}" PARENT_SCOPE)
endfunction()

function(ploxen_size_job_pools)
  cmake_host_system_information(RESULT memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
  ploxen_cgroup_memory_limit_mb(cgroup_mb "")
  if(NOT cgroup_mb STREQUAL "" AND cgroup_mb LESS memory_mb)
    set(memory_mb ${cgroup_mb})
  endif()
  # nproc counts the processors this process may run on (taskset, a container), the host query all.
  execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE nproc_status ERROR_QUIET)
  if(NOT nproc_status EQUAL 0 OR NOT cores MATCHES "^[0-9]+$")
    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  endif()

  set(type "${CMAKE_BUILD_TYPE}")
  if(PLOXEN_SANITIZE)
    set(type Sanitize)
  endif()
  set(compile_peak ${PLOXEN_COMPILE_PEAK_MB_${type}})
  if(NOT compile_peak)
    set(compile_peak ${PLOXEN_COMPILE_PEAK_MB_Release})
  endif()

  ploxen_job_pool_sizes(${memory_mb} ${cores} ${compile_peak} compile_jobs link_jobs fits)
  set(reason "sized for ${memory_mb} MB of memory and ${cores} processors, ${compile_peak} MB a compile")
  if(NOT fits)
    set(reason "${reason}: less memory than one compile and a link want, expect swapping")
  endif()

  ploxen_jobs_set_by_hand(PLOXEN_COMPILE_JOBS chosen_compile)
  if(NOT chosen_compile STREQUAL "")
    set(compile_jobs ${chosen_compile})
    set(reason "PLOXEN_COMPILE_JOBS")
  endif()
  ploxen_jobs_set_by_hand(PLOXEN_LINK_JOBS chosen_link)
  set(link_reason "")
  if(NOT chosen_link STREQUAL "")
    set(link_jobs ${chosen_link})
    set(link_reason " (PLOXEN_LINK_JOBS)")
  endif()

  # The compile gate (scripts/compile-gate) expects a grouped unit to reach this peak.
  set(PLOXEN_COMPILE_PEAK_MB ${compile_peak} PARENT_SCOPE)
  set_property(GLOBAL PROPERTY JOB_POOLS ploxen_compile=${compile_jobs} ploxen_link=${link_jobs})
  set(CMAKE_JOB_POOL_COMPILE ploxen_compile PARENT_SCOPE)
  set(CMAKE_JOB_POOL_LINK ploxen_link PARENT_SCOPE)
  # On stderr, so that it shows where the scripts keep the configure step quiet.
  message(NOTICE "Build: ${compile_jobs} compile and ${link_jobs}${link_reason} link jobs at once (${reason})")
endfunction()

# A script (the pool sizes' test) takes the functions only.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  ploxen_size_job_pools()
endif()
