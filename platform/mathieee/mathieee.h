// mathieeedoubbas.library and mathieeedoubtrans.library (v37). Double-precision arithmetic is
// the host processor's own here, so code simply uses C++ doubles; the libraries exist so
// that opening them succeeds (or fails, when a test makes them absent) as the module expects.
#pragma once
