# Ways to include the main form that the compiler takes and a check reading
# plain include lines alone would miss: each family under app/tools/ holds one.
# A header of the app outside the families, and one outside src/, lead to it.
set(ZEL_LAYERS "app")
set(ZEL_TARGETS app)
set(ZEL_TEST_DIRS tests bench fuzz)
set(ZEL_app_LAYER app)
set(ZEL_app_DIRS src/app)
set(ZEL_app_DECLARED src/app/CMakeLists.txt)
set(ZEL_app_LINKS)
set(ZEL_CIRCLE_FREE src/app)
set(ZEL_src/app_FAMILIES src/app/tools)
set(ZEL_src/app_BANNED app/main_form.h)
set(ZEL_src/app_DECLARED src/app/CMakeLists.txt)
