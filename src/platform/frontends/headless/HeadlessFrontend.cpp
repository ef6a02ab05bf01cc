// The headless frontend: deterministic clock, scripted input, files out.
