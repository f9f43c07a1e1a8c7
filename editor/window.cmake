# The editor window: NordavelEditor, its panel button, status display and painting.
