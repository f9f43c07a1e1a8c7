# The window's components: level meter, info bar and help texts.
