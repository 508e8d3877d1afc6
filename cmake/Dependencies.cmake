# The Debian packages the game is built on, found through pkg-config as imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.2)
pkg_check_modules(LUABIND REQUIRED IMPORTED_TARGET luabind)
pkg_check_modules(ODE REQUIRED IMPORTED_TARGET ode)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(GL REQUIRED IMPORTED_TARGET gl)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)

# Debian's luabind 0.9.1 is built for these settings; without them it does not link.
set_property(TARGET PkgConfig::LUABIND APPEND PROPERTY
  INTERFACE_COMPILE_DEFINITIONS LUABIND_USE_CXX11 BOOST_BIND_GLOBAL_PLACEHOLDERS)

# Lua 5.2 puts userdata on 8-byte boundaries while luabind's object header asks for 16; every access
# works on x86-64, but the sanitizer's alignment check would stop at the first script object.
if(SKARNHOLM_SANITIZE OR SKARNHOLM_FUZZ)
  set_property(TARGET PkgConfig::LUABIND APPEND PROPERTY INTERFACE_COMPILE_OPTIONS -fno-sanitize=alignment)
endif()
