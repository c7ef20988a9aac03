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

# The web gateway's suite: unit tests of its parts, then real nubo-gateway processes over HTTP on both
# stores. The PostgreSQL cases use a throwaway cluster that the fixture tests below start and remove
# (tools/pg-cluster.sh); without the server programs they are skipped with a message saying so.
if(TARGET nubo_gateway)
  file(GLOB _gateway_test_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gateway/*.cpp)
  add_executable(gateway_tests ${_gateway_test_srcs})
  target_link_libraries(gateway_tests PRIVATE nubo_gateway nubo_test_support GTest::gtest_main)
  target_compile_definitions(gateway_tests PRIVATE NUBO_GATEWAY_BIN="$<TARGET_FILE:nubo-gateway>"
                             NUBO_GATEWAY_CONTENT="${NUBO_ROOT}/gateway/content" NUBO_VERSION="${PROJECT_VERSION}"
                             NUBO_PG_CLUSTER_SCRIPT="${NUBO_ROOT}/tools/pg-cluster.sh"
                             NUBO_GATEWAY_TESTS="${CMAKE_CURRENT_SOURCE_DIR}/gateway"
                             NUBO_GAME_BINARY="$<TARGET_FILE:nubo-connect>")
  add_dependencies(gateway_tests nubo-gateway nubo-connect)

  set(_pg_dir ${CMAKE_CURRENT_BINARY_DIR}/pg-cluster)
  add_test(NAME gateway_pg_cluster_start COMMAND bash ${NUBO_ROOT}/tools/pg-cluster.sh start ${_pg_dir})
  add_test(NAME gateway_pg_cluster_stop COMMAND bash ${NUBO_ROOT}/tools/pg-cluster.sh stop ${_pg_dir})
  set_tests_properties(gateway_pg_cluster_start PROPERTIES FIXTURES_SETUP gateway_pg TIMEOUT 120)
  set_tests_properties(gateway_pg_cluster_stop PROPERTIES FIXTURES_CLEANUP gateway_pg TIMEOUT 120)
  gtest_discover_tests(gateway_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED gateway_pg
                                  ENVIRONMENT "NUBO_TEST_PG_URL_FILE=${_pg_dir}/url")
endif()

# The public leaderboard page in a real headless Chromium (Debian's chromium, chromium-driver and
# python3-selenium, tools/install-deps.sh); its screenshot is kept in the build's artifacts/ folder.
find_program(NUBO_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(TARGET nubo-gateway AND NUBO_DEBIAN_PYTHON)
  add_test(NAME gateway_leaderboard_page
           COMMAND ${NUBO_DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/gateway/browser/leaderboard_page.py
                   $<TARGET_FILE:nubo-gateway> ${NUBO_ROOT}/gateway/content ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(gateway_leaderboard_page PROPERTIES TIMEOUT 180)
endif()

# Two gateways on a throwaway PostgreSQL behind a real nginx with deploy/nginx/'s proxy settings
# (tests/gateway/front/nginx-front.sh says what it checks); skipped without nginx or PostgreSQL.
if(TARGET nubo-gateway)
  add_test(NAME gateway_nginx_front
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gateway/front/nginx-front.sh $<TARGET_FILE:nubo-gateway>
                   ${NUBO_ROOT}/gateway/content)
  set_tests_properties(gateway_nginx_front PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()

# The headless game against a freshly started gateway (tools/gateway-e2e.sh says what it checks).
if(TARGET nubo-gateway AND TARGET nubo-connect)
  add_test(NAME gateway_game_end_to_end
           COMMAND bash ${NUBO_ROOT}/tools/gateway-e2e.sh $<TARGET_FILE:nubo-gateway> $<TARGET_FILE:nubo-connect>)
  set_tests_properties(gateway_game_end_to_end PROPERTIES TIMEOUT 300)
  # The game's replays sent to a gateway that checks them with this game (tools/replay-e2e.sh).
  add_test(NAME gateway_game_replays
           COMMAND bash ${NUBO_ROOT}/tools/replay-e2e.sh $<TARGET_FILE:nubo-gateway> $<TARGET_FILE:nubo-connect>)
  set_tests_properties(gateway_game_replays PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  if(NUBO_SANITIZE)
    # The sanitizer's shadow memory is no game's: the check's address-space limit would stop it.
    set_tests_properties(gateway_game_replays PROPERTIES ENVIRONMENT "NUBO_VERIFIER_MEMORY=0")
  endif()
endif()
