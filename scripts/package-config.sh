# Sourced: the package's build configuration, a release build with Debian's hardening flags,
# installed under /usr. scripts/package.sh uses it, and so does the first build of
# scripts/test.sh, which CI then packages: the package is the tested build.
# The flags only count when a build directory is first configured.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
package_options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr)
