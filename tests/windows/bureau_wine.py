"""Wine's session held for the console tests' cases.

Wine starts a session's desktop for the first window asked for, and a console
opened while that desktop is still starting may get no window, for good: the
program then sees no console window and does not wait. So the launcher brings
the desktop up alone first ("bureau" mode), and holds the session until its
standard input closes, after the last case.
"""
import contextlib
import subprocess


@contextlib.contextmanager
def session_tenue(wine, lanceur, delai):
    """Yields None once the desktop is up, or an error message if it is not;
    ends the session on leaving, within `delai` seconds."""
    session = subprocess.Popen([*wine, lanceur, "bureau"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE)
    try:
        pret = session.stdout.readline()
        if pret.strip() != b"desktop ready":
            yield "Wine's session did not start: %r (status %s)" % (pret, session.poll())
        else:
            yield None
    finally:
        session.stdin.close()
        session.wait(delai)
