# Control kit sources.
