// Platform layers (card devices, capture, downloads) live in this library.
