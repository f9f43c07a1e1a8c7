# Control kit sources.
target_sources(Nordavel PRIVATE
    kit/VexmoorTheme.cpp
    kit/VexmoorKnob.cpp)
