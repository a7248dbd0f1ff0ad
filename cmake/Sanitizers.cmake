# Sanitizer passes. Any report aborts the process, so the test fails.
# DRELM_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer.
# DRELM_TSAN: ThreadSanitizer, for the worker threads and their hand-over.
if(DRELM_SANITIZE AND DRELM_TSAN)
  message(FATAL_ERROR "DRELM_SANITIZE and DRELM_TSAN cannot be combined")
endif()
if(DRELM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(DRELM_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
