# Runs tlc on every source in tlc_errors/: each must fail with the message its first line names
# ("% expect: REGEX"). Then `tlc --check` must refuse a damaged document, a device, a FIFO and a
# file that never ends, and accept a good one, and the compiler's output must be written as the
# designer writes its files.
#   cmake -DTLC=<tlc> -DDIR=<tests/help> -DWORK=<scratch folder> -P TlcErrors.cmake
file(GLOB sources ${DIR}/tlc_errors/*.tls)
file(MAKE_DIRECTORY ${WORK})
foreach(src IN LISTS sources)
  file(STRINGS ${src} first LIMIT_COUNT 1)
  string(REGEX REPLACE "^% expect: " "" expected "${first}")
  get_filename_component(name ${src} NAME_WE)
  execute_process(COMMAND ${TLC} -o ${WORK}/${name}.tl ${src} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${name}: tlc accepted it")
  endif()
  if(NOT err MATCHES "${expected}")
    message(FATAL_ERROR "${name}: expected \"${expected}\", tlc said:\n${err}")
  endif()
  if(EXISTS ${WORK}/${name}.tl)
    message(FATAL_ERROR "${name}: tlc wrote a document although it failed")
  endif()
endforeach()

# A good document passes the check; the same with a byte cut off does not.
execute_process(COMMAND ${TLC} -o ${WORK}/good.tl ${DIR}/fixture.tls RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fixture does not compile:\n${err}")
endif()
execute_process(COMMAND ${TLC} --check ${WORK}/good.tl RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "ok, [0-9]+ bytes, 4 topics, 2 variables, 2 pictures")
  message(FATAL_ERROR "tlc --check refused the fixture: ${out}")
endif()
# The same document with its last byte cut off.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy ${WORK}/good.tl ${WORK}/cut.tl)
execute_process(COMMAND truncate -s -1 ${WORK}/cut.tl)
execute_process(COMMAND ${TLC} --check ${WORK}/cut.tl RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "cut.tl: topic 3 \\(id -1\\), paragraph 3 lies outside the document")
  message(FATAL_ERROR "tlc --check did not refuse a cut document:\n${err}")
endif()

# Only a regular file is read: a device, or a FIFO without a writer, is refused at once.
file(REMOVE ${WORK}/fifo.tl)
execute_process(COMMAND mkfifo ${WORK}/fifo.tl)
foreach(odd /dev/zero ${WORK}/fifo.tl)
  execute_process(COMMAND ${TLC} --check ${odd} RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 20)
  if(rc EQUAL 0 OR NOT err MATCHES "cannot read the file: it is not a regular file")
    message(FATAL_ERROR "tlc --check ${odd} did not refuse it at once (${rc}):\n${err}")
  endif()
endforeach()

# A file that never ends (procfs reports no size for it) is read up to a bound, then refused. The
# bound is read in a second or two; the time limit keeps a reader without one from taking the
# machine's memory.
execute_process(COMMAND ${TLC} --check /proc/self/pagemap RESULT_VARIABLE rc ERROR_VARIABLE err
                TIMEOUT 20)
if(rc EQUAL 0 OR NOT err MATCHES "pagemap: cannot read the file: it is larger than any help document")
  message(FATAL_ERROR "tlc --check did not stop reading an endless file (${rc}):\n${err}")
endif()

# The document is written as the designer writes its files: an old one of two names stays one
# file, both names reading the new document.
file(REMOVE ${WORK}/linked.tl ${WORK}/second.tl)
file(WRITE ${WORK}/linked.tl "old document")
file(CREATE_LINK ${WORK}/linked.tl ${WORK}/second.tl)
execute_process(COMMAND ${TLC} -o ${WORK}/linked.tl ${DIR}/fixture.tls RESULT_VARIABLE rc ERROR_VARIABLE err)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/good.tl ${WORK}/second.tl
                RESULT_VARIABLE differ)
if(NOT rc EQUAL 0 OR NOT differ EQUAL 0)
  message(FATAL_ERROR "tlc split the document's two names (${rc}):\n${err}")
endif()

# A link that another user planted in a sticky folder open to all is not followed (root can give
# the link to another user).
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  file(REMOVE_RECURSE ${WORK}/shared)
  file(MAKE_DIRECTORY ${WORK}/shared)
  execute_process(COMMAND chmod 1777 ${WORK}/shared)
  file(WRITE ${WORK}/victim.tl "the user's own file")
  file(CREATE_LINK ${WORK}/victim.tl ${WORK}/shared/help.tl SYMBOLIC)
  execute_process(COMMAND chown -h 4321:4321 ${WORK}/shared/help.tl)
  execute_process(COMMAND ${TLC} -o ${WORK}/shared/help.tl ${DIR}/fixture.tls RESULT_VARIABLE rc
                  ERROR_VARIABLE err)
  file(READ ${WORK}/victim.tl victim)
  if(rc EQUAL 0 OR NOT victim STREQUAL "the user's own file" OR NOT err MATCHES "made by another user")
    message(FATAL_ERROR "tlc wrote through a planted link (${rc}):\n${err}")
  endif()
endif()
