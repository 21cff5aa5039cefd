# Every library comes from Debian packages (tools/install-deps installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
# The cross promotion's XML catalogues.
find_package(pugixml CONFIG REQUIRED)
# glTF model files. The package's header holds the whole reader; platform/render compiles
# it once itself (with our sanitizers) instead of linking Debian's shared build of it.
find_package(TinyGLTF CONFIG REQUIRED)
if(TS_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(TS_BENCH)
  find_package(benchmark CONFIG)
endif()
