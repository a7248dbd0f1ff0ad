# The sanitizer pass: AddressSanitizer and UndefinedBehaviorSanitizer on every
# target; any report aborts the process, so the test fails.
if(DRELM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
