// Stand-ins for routines of the engine run that are not built yet. Each is
// deleted by the owner of the real routine in the step that lands it.
