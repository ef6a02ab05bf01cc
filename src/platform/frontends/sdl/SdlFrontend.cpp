// The SDL frontend: a real window, sound and input devices.
