/* Enumerators near both ends of 32-bit int; B continues from A, at -2147483646. */
enum { A = -0x7fffffff, B, C = 2147483647 };
