// The OpenGL renderer is built here.
