"""Companion of the engine's Python bridge.

The engine runs this file once as the main script when its interpreter starts; the
file then installs itself as the module ZKPythonParser_Impl and leaves the main
module empty. The bridge calls the functions below by name:

- redirect_io_streams / run_restore_io_streams: collect Python's standard output
  and error between flushes, and put the original streams back;
- flush_stdout / flush_stderr: the text collected since the last call;
- get_*_val / set_*_val: values of the variables of the main module, where the
  Python code of the input runs.
"""

import io
import numbers
import sys

# What get_real_val answers for a name that holds no real: the largest finite double.
UNKNOWN_REAL = sys.float_info.max

_INT32_MIN = -2**31
_INT32_MAX = 2**31 - 1

_stdout_collector = io.StringIO()
_stderr_collector = io.StringIO()
_saved_streams = None  # (stdout, stderr) while the collectors are in place


def _variables():
    return sys.modules["__main__"].__dict__


def _take(collector):
    text = collector.getvalue()
    collector.seek(0)
    collector.truncate(0)
    return text


def redirect_io_streams():
    global _saved_streams
    if _saved_streams is None:
        _saved_streams = (sys.stdout, sys.stderr)
    sys.stdout = _stdout_collector
    sys.stderr = _stderr_collector
    return 0


def run_restore_io_streams():
    global _saved_streams
    if _saved_streams is None:
        return 0
    stdout, stderr = _saved_streams
    _saved_streams = None
    sys.stdout, sys.stderr = stdout, stderr
    # Text nobody flushed yet is not lost.
    for collector, stream in ((_stdout_collector, stdout), (_stderr_collector, stderr)):
        text = _take(collector)
        if text and stream is not None:
            stream.write(text)
            stream.flush()
    return 0


def flush_stdout():
    return _take(_stdout_collector)


def flush_stderr():
    return _take(_stderr_collector)


def _value(name):
    variables = _variables()
    if name not in variables:
        raise NameError(f"name '{name}' is not defined")
    return variables[name]


def _int32(value, name):
    if isinstance(value, numbers.Integral):
        number = int(value)
    elif isinstance(value, float) and value.is_integer():
        number = int(value)
    else:
        raise TypeError(f"'{name}' holds {type(value).__name__}, not an integer")
    if not _INT32_MIN <= number <= _INT32_MAX:
        raise OverflowError(f"'{name}' = {number} does not fit in a 32-bit integer")
    return number


def get_int_val(name):
    return _int32(_value(name), name)


def get_real_val(name):
    value = _variables().get(name)
    if isinstance(value, numbers.Real):
        return float(value)
    return UNKNOWN_REAL


def get_string_val(name):
    value = _value(name)
    return value if isinstance(value, str) else str(value)


def set_int_val(name, value):
    _variables()[name] = _int32(value, name)
    return _variables()[name]


def set_real_val(name, value):
    _variables()[name] = float(value)
    return _variables()[name]


def set_string_val(name, value):
    _variables()[name] = str(value)
    return _variables()[name]


def self_test(values):
    return float(sum(values))


def _install(main_globals):
    """Loads this file as the module ZKPythonParser_Impl and removes its names from
    the main module, where the input's own Python code runs."""
    import importlib.util

    spec = importlib.util.spec_from_file_location("ZKPythonParser_Impl", main_globals["__file__"])
    module = importlib.util.module_from_spec(spec)
    sys.modules["ZKPythonParser_Impl"] = module
    try:
        spec.loader.exec_module(module)
    except BaseException:
        del sys.modules["ZKPythonParser_Impl"]
        raise
    for name in list(module.__dict__):
        if not name.startswith("__"):
            main_globals.pop(name, None)


if __name__ == "__main__" and "ZKPythonParser_Impl" not in sys.modules:
    _install(globals())
