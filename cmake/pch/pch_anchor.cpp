// Anchors a precompiled header that other targets reuse; it holds no code.
