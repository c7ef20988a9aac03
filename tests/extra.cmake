# Test programs beyond the one-per-folder suites.

# The JNI bridge against a real JVM: one program (a process can make only one JVM), its Java stand-ins
# for the host classes compiled by javac.
if(TARGET nubo_host_jni AND JAVA_JVM_LIBRARY AND Java_JAVAC_EXECUTABLE)
  file(GLOB_RECURSE _java_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/host/java/*.java)
  set(_java_classes ${CMAKE_CURRENT_BINARY_DIR}/host_java_classes)
  add_custom_command(
    OUTPUT ${_java_classes}/.built
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_java_classes}
    COMMAND ${Java_JAVAC_EXECUTABLE} -Xlint:all -Werror -d ${_java_classes} ${_java_srcs}
    COMMAND ${CMAKE_COMMAND} -E touch ${_java_classes}/.built
    DEPENDS ${_java_srcs}
    COMMENT "Compiling the Java host stand-ins"
    VERBATIM)
  add_custom_target(host_java_classes DEPENDS ${_java_classes}/.built)

  file(GLOB _jni_test_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/host/jni/*.cpp)
  # The host suite's support header is shared with these tests.
  add_executable(host_jni_tests ${_jni_test_srcs} ${CMAKE_CURRENT_SOURCE_DIR}/host/HostTestSupport.h)
  add_dependencies(host_jni_tests host_java_classes)
  target_link_libraries(host_jni_tests PRIVATE nubo_host_jni ${JAVA_JVM_LIBRARY} nubo_test_support GTest::gtest_main)
  target_compile_definitions(host_jni_tests PRIVATE NUBO_JAVA_CLASSES="${_java_classes}")
  # The JVM finds the test program's Java_* entries in the program itself (-rdynamic).
  set_target_properties(host_jni_tests PROPERTIES ENABLE_EXPORTS ON)

  set(_jni_test_props TIMEOUT 300)
  if(NUBO_SANITIZE)
    # The JVM frees little of what it allocates when it shuts down (leak reports that are not ours), and
    # it uses SIGSEGV itself (null checks, safepoint polls): its handler must have the signal.
    list(APPEND _jni_test_props ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:abort_on_error=1")
  endif()
  gtest_discover_tests(host_jni_tests DISCOVERY_TIMEOUT 60 PROPERTIES ${_jni_test_props})
endif()
