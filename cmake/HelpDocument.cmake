# tessel_help_document(<target> <symbol> <source.tls> [pictures...]): compiles a help source with
# tlc at build time, validates the result with `tlc --check`, and embeds it into <target> (created
# in the calling directory) as
#   extern const unsigned char <symbol>[]; extern const unsigned int <symbol>_size;
# The pictures are the PNG files the source names; listing them rebuilds the document when they
# change. Paths in the source are relative to the source file.
function(tessel_help_document target symbol source)
  get_filename_component(src ${source} ABSOLUTE)
  set(deps)
  foreach(picture IN LISTS ARGN)
    get_filename_component(abs ${picture} ABSOLUTE)
    list(APPEND deps ${abs})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/helpdoc/${symbol}.tl)
  # Leak reports of a sanitizer build are no reason to stop the build.
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/helpdoc
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:tlc> -o ${out} ${src}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:tlc> --check ${out}
    DEPENDS tlc ${src} ${deps}
    COMMENT "Compiling help document ${symbol}"
    VERBATIM)
  embed_data(${target} ${symbol} ${out})
endfunction()
