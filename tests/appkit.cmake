# The Application and Interface Kits of libbe: messages and their flattened
# form, the clipboard shared between processes, the application object and
# the alert.
typeclip_test(appkit_message SOURCES appkit_message.cpp LIBS be)
typeclip_test(appkit_clipboard SOURCES appkit_clipboard.cpp LIBS be)
typeclip_test(appkit_application SOURCES appkit_application.cpp LIBS be util)

# Shows one alert and prints the index Go returned, for the alert's tests.
add_executable(appkit_alert_go appkit/alert_go.cpp)
target_link_libraries(appkit_alert_go PRIVATE be)
set_target_properties(appkit_alert_go PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
add_dependencies(appkit_application appkit_alert_go)
