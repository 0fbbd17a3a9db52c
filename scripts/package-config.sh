# Sourced: the package's build configuration, a release build with Debian's hardening flags,
# installed under /usr. scripts/package.sh uses it, and so does the first build of
# scripts/test.sh, which CI then packages: the package is the tested build.
# The flags only count when a build directory is first configured.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
# Line tables instead of full debug information: the packaged executable is stripped anyway,
# and full information made this the longest compile of a CI run.
CXXFLAGS=${CXXFLAGS/#-g /-g1 }
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
# Debian's -O2, as dpkg-buildflags gives it: CMake's release flags would add -O3 after it.
package_options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG
                 -DCMAKE_INSTALL_PREFIX=/usr)
