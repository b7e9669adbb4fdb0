# R931_SANITIZE=address,undefined | thread: applied to every target of the build.
if(R931_SANITIZE)
  set(_san -fsanitize=${R931_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()
