# Plain includes in the forms the layering check reads, beside what only looks
# like an include: a comment, a test for a header, a #define continued over
# lines. A file outside the families includes the main form and a header that
# leads to it; a family includes a generated header of the build folder.
set(ZEL_LAYERS "app")
set(ZEL_TARGETS app)
set(ZEL_TEST_DIRS tests bench fuzz)
set(ZEL_BINARY_DIR made)
set(ZEL_app_LAYER app)
set(ZEL_app_DIRS src/app)
set(ZEL_app_DECLARED src/app/CMakeLists.txt)
set(ZEL_app_LINKS)
set(ZEL_app_INCLUDES src made/generated)
set(ZEL_CIRCLE_FREE src/app)
set(ZEL_src/app_FAMILIES src/app/tools)
set(ZEL_src/app_BANNED app/main_form.h)
set(ZEL_src/app_DECLARED src/app/CMakeLists.txt)
