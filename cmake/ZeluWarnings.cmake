# Warnings are errors for our own code only; third-party headers come in as system headers.
function(zelu_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers
    # GCC 12 reports std::optional<QString> moves as maybe-uninitialized; a known false positive.
    -Wno-maybe-uninitialized)
endfunction()
