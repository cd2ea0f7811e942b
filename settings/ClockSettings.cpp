namespace vd {}  // filled in by its own change
