# The window's components: level meter, info bar and help texts.
target_sources(Nordavel PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LevelMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InfoBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelpTexts.cpp)
