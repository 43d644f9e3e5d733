# The pictures of both programs are drawn at build time by tools/mkimages into
# ${CMAKE_BINARY_DIR}/images and compiled in with embed_data; nothing generated is committed.
#   tessel_designer_images(<target>): the designer's pictures as <name>_png (see dev/BXImages.h)
#   tessel_help_images(<target>):     the help window's pictures logo32, contents25, history25
#                                     (see help/HelpImages.h)
# Functions are global but variables are not, so each function names the folder itself.

function(_tessel_designer_image_names out)
  set(${out}
    event event_s action action2 action_s flow flow2 flow_s else else2 else_s store store2 store_s
    flow_tail flow2_tail event_tail event_f else_f flow_f action_f insertpoint warning
    tb_new tb_open tb_save tb_export tb_undo tb_redo tb_properties tb_help
    b_ok b_cancel b_arrowup b_arrowdown
    PARENT_SCOPE)
endfunction()

function(_tessel_help_image_names out)
  set(${out} logo32 contents25 history25 PARENT_SCOPE)
endfunction()

# The rule that draws every picture; defined once, next to the mkimages tool.
function(tessel_images_rule)
  _tessel_designer_image_names(designer)
  _tessel_help_image_names(help)
  set(outputs "")
  foreach(name IN LISTS designer help)
    list(APPEND outputs ${CMAKE_BINARY_DIR}/images/${name}.png)
  endforeach()
  # The tool is built like everything else (also with sanitizers); its exit leaks are no concern.
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/images
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:mkimages> ${CMAKE_BINARY_DIR}/images
    DEPENDS mkimages
    COMMENT "Drawing the program images")
  add_custom_target(tessel_images DEPENDS ${outputs})
endfunction()

function(tessel_designer_images target)
  _tessel_designer_image_names(names)
  foreach(name IN LISTS names)
    embed_data(${target} ${name}_png ${CMAKE_BINARY_DIR}/images/${name}.png)
  endforeach()
  add_dependencies(${target} tessel_images)
endfunction()

function(tessel_help_images target)
  _tessel_help_image_names(names)
  foreach(name IN LISTS names)
    embed_data(${target} ${name} ${CMAKE_BINARY_DIR}/images/${name}.png)
  endforeach()
  add_dependencies(${target} tessel_images)
endfunction()
