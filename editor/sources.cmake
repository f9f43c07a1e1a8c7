# Editor sources.
