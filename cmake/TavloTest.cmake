# tavlo_add_test(NAME SOURCES a.cpp [b.cpp] LIBS lib1 [lib2] [LABELS l] [ENVIRONMENT K=V ...])
# A QtTest executable registered with CTest, run offscreen.

# Without a session (CI, a container) Qt would warn in tests that it has no runtime folder; they
# get one of their own in the build tree, private as Qt wants it.
if(NOT DEFINED ENV{XDG_RUNTIME_DIR})
    set(TAVLO_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
    file(MAKE_DIRECTORY ${TAVLO_TEST_RUNTIME_DIR})
    file(CHMOD ${TAVLO_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(TAVLO_TEST_RUNTIME_ENV "XDG_RUNTIME_DIR=${TAVLO_TEST_RUNTIME_DIR}")
endif()

function(tavlo_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false;${TAVLO_TEST_RUNTIME_ENV};${T_ENVIRONMENT}"
        TIMEOUT 300)
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()
