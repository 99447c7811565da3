/* speedups.c: the module dizida2._speedups, a C fast path for the calls whose cost is
 * dominated by the crossing from Python (small products). It takes the arrays through the
 * buffer protocol and calls the library's dz_ routine directly; anything unusual (other
 * types, strides, dtypes) is left to the ctypes path, which converts and reports errors.
 *
 *   mul(a, b, p, empty) -> (code, degree, c) with c = empty(length) the output array, or
 *   None when a or b is not a C-contiguous int64 buffer of one dimension.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string.h>

#include "dizida2.h"

/* A one-dimensional C-contiguous buffer of 8-byte signed integers, or 0. */
static int get_int64(PyObject *o, Py_buffer *v, int writable) {
    if (PyObject_GetBuffer(o, v, (writable ? PyBUF_WRITABLE : 0) | PyBUF_FORMAT | PyBUF_C_CONTIGUOUS) != 0) {
        PyErr_Clear();
        return 0;
    }
    const char *f = v->format ? v->format : "B";
    if (f[0] == '<' || f[0] == '=' || f[0] == '@') f++;
    if (v->ndim != 1 || v->itemsize != 8 || (strcmp(f, "l") != 0 && strcmp(f, "q") != 0)) {
        PyBuffer_Release(v);
        return 0;
    }
    return 1;
}

static PyObject *mul(PyObject *self, PyObject *args) {
    (void)self;
    PyObject *oa, *ob, *empty;
    long long p;
    if (!PyArg_ParseTuple(args, "OOLO", &oa, &ob, &p, &empty)) return NULL;
    Py_buffer a, b, c;
    if (!get_int64(oa, &a, 0)) Py_RETURN_NONE;
    if (!get_int64(ob, &b, 0)) {
        PyBuffer_Release(&a);
        Py_RETURN_NONE;
    }
    const Py_ssize_t na = a.shape[0], nb = b.shape[0];
    if (na > (Py_ssize_t)DZ_MAX_DEGREE + 1 || nb > (Py_ssize_t)DZ_MAX_DEGREE + 1) {
        PyBuffer_Release(&a);
        PyBuffer_Release(&b);
        Py_RETURN_NONE;
    }
    const Py_ssize_t nc = na && nb ? na + nb - 1 : 1;
    PyObject *out = PyObject_CallFunction(empty, "n", nc);
    if (out == NULL || !get_int64(out, &c, 1)) {
        PyBuffer_Release(&a);
        PyBuffer_Release(&b);
        Py_XDECREF(out);
        if (PyErr_Occurred()) return NULL;
        Py_RETURN_NONE;
    }
    int dc = -1, rc;
    Py_BEGIN_ALLOW_THREADS
    rc = dz_mul((const int64_t *)a.buf, (int)(na - 1), (const int64_t *)b.buf, (int)(nb - 1), (int64_t *)c.buf,
                (int64_t)nc, &dc, (int64_t)p, NULL);
    Py_END_ALLOW_THREADS
    PyBuffer_Release(&a);
    PyBuffer_Release(&b);
    PyBuffer_Release(&c);
    PyObject *res = Py_BuildValue("iiN", rc, dc, out);
    return res;
}

static PyMethodDef methods[] = {
    {"mul", mul, METH_VARARGS, "mul(a, b, p, empty) -> (code, degree, c) or None"},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, "_speedups",
                                    "A C fast path for small calls of dizida2.", -1, methods,
                                    NULL, NULL, NULL, NULL};

PyMODINIT_FUNC PyInit__speedups(void) { return PyModule_Create(&module); }
