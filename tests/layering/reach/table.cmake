# Ways for a family to reach what it was not given that compile: another
# family through headers of the app outside the families (ping, through two of
# them), and the main window by a cast: to a role, dynamic, or from the window
# manager's MyOwner (cast, owner; role_cast.h outside the families casts to a
# role). pang reaches pong the same way, declared; fine declares and casts
# what a family may.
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
set(ZEL_src/app_ROLES app/main_roles.h)
set(ZEL_src/app_DECLARED src/app/CMakeLists.txt)
set(ZEL_src/app/tools/pang_NEEDS pong)
