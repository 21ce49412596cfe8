# The build's job pools: how many compiles and links a machine gets, and the memory limit read from
# a control group. Run by ctest as `cmake -P`; a failed case ends it with an error.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/JobPools.cmake)

set(failures 0)
function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}: got '${actual}', expected '${expected}'")
  endif()
endfunction()

# memory MB, processors, peak MB of a compile -> compile jobs, link jobs, fits
set(cases
  "24099 15 2800 5 2 TRUE"    # the 24 GB machine, RelWithDebInfo
  "24099 15 3100 4 2 TRUE"    # the same, Release
  "24099 2 3100 4 2 TRUE"     # two processors: never more compiles than twice the processors
  "24099 3 2800 5 2 TRUE"     # three processors: memory, not twice the processors, decides
  "24099 4 2800 5 2 TRUE"     # four: never more compiles than one more than processors
  "16000 8 2800 3 2 TRUE"     # a 16 GB laptop
  "8192 4 2800 1 2 TRUE"      # 8 GB
  "8192 4 4800 1 1 FALSE"     # 8 GB with the sanitizers: one link, and less than a compile wants
  "65536 64 2800 15 2 TRUE"   # a large server: memory, not processors, decides
  "4096 4 2800 1 1 FALSE"     # less than one compile and a link
  "24099 1 2800 2 1 TRUE"     # one processor: one link, two compiles
)
foreach(row IN LISTS cases)
  string(REPLACE " " ";" row "${row}")
  list(GET row 0 memory)
  list(GET row 1 cores)
  list(GET row 2 peak)
  list(GET row 3 compile)
  list(GET row 4 link)
  list(GET row 5 fits)
  ploxen_job_pool_sizes(${memory} ${cores} ${peak} got_compile got_link got_fits)
  expect("${memory} MB, ${cores} processors, ${peak} MB: compile jobs" ${got_compile} ${compile})
  expect("${memory} MB, ${cores} processors, ${peak} MB: link jobs" ${got_link} ${link})
  expect("${memory} MB, ${cores} processors, ${peak} MB: fits" ${got_fits} ${fits})
  if(got_fits)
    # What may run at once stays inside 70 % of the memory.
    math(EXPR used "${got_compile} * ${peak} + ${got_link} * ${PLOXEN_LINK_PEAK_MB} + ${PLOXEN_BUILD_RESERVE_MB}")
    math(EXPR allowed "${memory} * 70 / 100")
    if(used GREATER allowed)
      message(SEND_ERROR "${memory} MB, ${cores} processors: ${used} MB at once, more than ${allowed}")
    endif()
  endif()
endforeach()

# Control groups, in a tree of the test's own standing for /.
set(root ${CMAKE_CURRENT_BINARY_DIR}/job-pool-cgroups)
file(REMOVE_RECURSE ${root})
macro(cgroup_case name proc_line)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/proc/self/cgroup "${proc_line}\n")
endmacro()

# cgroup v1: the lowest limit on the path to the root counts; "no limit" is a number near 2^63.
cgroup_case(v1 "4:memory:/user/build")
file(WRITE ${root}/sys/fs/cgroup/memory/memory.limit_in_bytes "9223372036854771712\n")
file(WRITE ${root}/sys/fs/cgroup/memory/user/memory.limit_in_bytes "17179869184\n")
file(WRITE ${root}/sys/fs/cgroup/memory/user/build/memory.limit_in_bytes "8589934592\n")
ploxen_cgroup_memory_limit_mb(limit ${root})
expect("cgroup v1 limit" "${limit}" 8192)

# cgroup v2: "max" is no limit; a parent's limit counts for its children.
cgroup_case(v2 "0::/user.slice/build.scope")
file(WRITE ${root}/sys/fs/cgroup/cgroup.controllers "memory pids\n")
file(WRITE ${root}/sys/fs/cgroup/user.slice/memory.max "12884901888\n")
file(WRITE ${root}/sys/fs/cgroup/user.slice/build.scope/memory.max "max\n")
ploxen_cgroup_memory_limit_mb(limit ${root})
expect("cgroup v2 limit" "${limit}" 12288)

# No limit anywhere.
cgroup_case(none "4:memory:/")
file(WRITE ${root}/sys/fs/cgroup/memory/memory.limit_in_bytes "9223372036854771712\n")
ploxen_cgroup_memory_limit_mb(limit ${root})
expect("no cgroup limit" "${limit}" "")
file(REMOVE_RECURSE ${root})

# Jobs set by hand: the cache entry first, else the environment, else nothing (sized).
set(PLOXEN_COMPILE_JOBS "")
unset(ENV{PLOXEN_COMPILE_JOBS})
ploxen_jobs_set_by_hand(PLOXEN_COMPILE_JOBS chosen)
expect("compile jobs set nowhere" "${chosen}" "")
set(ENV{PLOXEN_COMPILE_JOBS} 3)
ploxen_jobs_set_by_hand(PLOXEN_COMPILE_JOBS chosen)
expect("compile jobs from the environment" "${chosen}" 3)
set(PLOXEN_COMPILE_JOBS 2)
ploxen_jobs_set_by_hand(PLOXEN_COMPILE_JOBS chosen)
expect("compile jobs from the cache entry over the environment" "${chosen}" 2)
set(ENV{PLOXEN_LINK_JOBS} 1)
ploxen_jobs_set_by_hand(PLOXEN_LINK_JOBS chosen)
expect("link jobs from the environment" "${chosen}" 1)
unset(ENV{PLOXEN_COMPILE_JOBS})
unset(ENV{PLOXEN_LINK_JOBS})
