# Warnings are errors for our own code only; third-party headers come in as system headers.
function(zelu_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers)
endfunction()
