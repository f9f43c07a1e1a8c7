# The editor window: NordavelEditor, its panel button, status display and painting.
target_sources(Nordavel PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/NordavelEditor.cpp)
