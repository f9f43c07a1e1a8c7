# Chunks saved by earlier builds, which later builds must keep loading.
target_compile_definitions(${test_target} PRIVATE NORDAVEL_SAVED_STATES_DIR="${dir}/saved-states")
