# Shared libraries a target must load although it calls none of their functions: their
# static objects register what they hold (the view areas register their views). The
# toolchain links with --as-needed, which would drop them; link them as
#   target_link_libraries(t PUBLIC "$<LINK_LIBRARY:KX2_NO_AS_NEEDED,lib...>")
# The feature must be known in the directory of every target that links such a library,
# also when that directory includes the program's tree from outside (the fuzz build).
set(CMAKE_LINK_LIBRARY_USING_KX2_NO_AS_NEEDED
    "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_KX2_NO_AS_NEEDED_SUPPORTED TRUE)
