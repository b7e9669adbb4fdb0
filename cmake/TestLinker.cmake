# The test executables (and fuzz targets) link with lld when it is there:
# each links Qt or the whole core with its debug information, and GNU ld
# takes several times as long over the same objects. The programs that are
# installed keep the toolchain's default linker.
find_program(R931_LLD NAMES ld.lld DOC "lld, for linking the tests")
option(R931_TESTS_WITH_LLD "Link the tests and fuzz targets with lld when found" ON)

# r931_test_linker(TARGET): TARGET links with lld when wanted and found.
function(r931_test_linker target)
  if(R931_TESTS_WITH_LLD AND R931_LLD)
    target_link_options(${target} PRIVATE -fuse-ld=lld)
  endif()
endfunction()
