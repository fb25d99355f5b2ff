no sections at all
