// The test programs' precompiled header is built with this file's compile flags, which are
// theirs; the file itself holds nothing.
