target_sources(Nordavel PRIVATE
    engine/NordavelProcessor.cpp
    engine/TrimRamp.cpp
    engine/LevelDetectors.cpp
    engine/LearnEngine.cpp
    engine/LoudnessMeter.cpp
    engine/StateText.cpp)
