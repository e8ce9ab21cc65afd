#!/usr/bin/env python3
"""Framed-script tests of `vesk dap`: the exact events and responses the adapter writes.

    test_dap.py --vesk PATH/TO/vesk [unittest arguments]
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from framing import Session, compact, frame, main_arguments, run_script, split_frames  # noqa: E402

VESK = None
# A folder holding the programs that the tests launch; the adapter runs in it, so relative
# program paths name files there.
ROOT = None
APP = None

CAPABILITIES = {
    "supportsConfigurationDoneRequest": True, "supportsFunctionBreakpoints": False,
    "supportsConditionalBreakpoints": False, "supportsHitConditionalBreakpoints": False,
    "supportsEvaluateForHovers": True, "supportsStepBack": False, "supportsSetVariable": True,
    "supportsTerminateRequest": True,
}


# An evaluation that shows when it runs: its line lands on the adapter's standard error.
QUEUED_MARK = "queued evaluation ran"
QUEUED = 'println("%s")' % QUEUED_MARK


class Script:
    """Builds requests with consecutive seq numbers."""

    def __init__(self):
        self.seq = 0
        self.messages = []

    def __call__(self, command, arguments=None, seq=None):
        self.seq += 1
        message = {"seq": self.seq if seq is None else seq, "type": "request", "command": command}
        if arguments is not None:
            message["arguments"] = arguments
        self.messages.append(message)
        return self


def event(seq, name, body=None):
    return compact({"seq": seq, "type": "event", "event": name, "body": body or {}})


def reply(seq, request_seq, command, body=None):
    return compact({"seq": seq, "type": "response", "request_seq": request_seq, "command": command,
                    "success": True, "body": body or {}})


def stopped(seq, reason):
    return event(seq, "stopped", {"reason": reason, "threadId": 1, "allThreadsStopped": True})


def frame_at(line, name, path):
    return {"stackFrames": [{"id": 1, "name": "main", "line": line, "column": 1,
                             "source": {"name": name, "path": path}}], "totalFrames": 1}


def failed(seq, request_seq, command, message):
    return compact({"seq": seq, "type": "response", "request_seq": request_seq, "command": command,
                    "success": False, "body": {}, "message": "'%s' failed: %s" % (command, message)})


def answers(seq):
    """True of the response to the request `seq`."""
    return lambda message: message.get("type") == "response" and message.get("request_seq") == seq


def children_of(pid):
    """The processes whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                found.append(int(entry))
    return found


def children_faults(pid):
    """The page faults of the processes that pid has waited for (cminflt): grows with each one."""
    with open("/proc/%d/stat" % pid) as f:
        return int(f.read().rsplit(")", 1)[1].split()[8])


def running(pid):
    """True while pid exists and is no zombie."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def setUpModule():
    global ROOT, APP
    ROOT = tempfile.mkdtemp(prefix="vesk-dap-")
    for name in ("w/app.vesk", "w/p.vesk", "abs/rel.vesk", "rel.vesk", "C:\\w\\b.vesk"):
        os.makedirs(os.path.dirname(os.path.join(ROOT, name)), exist_ok=True)
        with open(os.path.join(ROOT, name), "w") as f:
            f.write("println(1)\n")
    APP = ROOT + "/w/app.vesk"


def tearDownModule():
    shutil.rmtree(ROOT)


class DapTest(unittest.TestCase):
    def dap(self, messages, env=None):
        """Runs the adapter on the messages; a Script's input stays open until its last request
        is answered, as an editor's does (the end of input would stop an evaluation)."""
        if isinstance(messages, Script):
            code, bodies, err = run_script(VESK, "dap", messages.messages, cwd=ROOT, env=env,
                                           hold_until=answers(messages.seq))
        else:
            code, bodies, err = run_script(VESK, "dap", messages, cwd=ROOT, env=env)
        self.assertEqual(code, 0, err)
        return bodies, err

    def results(self, script):
        """The body of every response, by request seq."""
        bodies, _ = self.dap(script)
        return {m["request_seq"]: m["body"] for m in map(json.loads, bodies) if m["type"] == "response"}

    def test_initialize_then_disconnect(self):
        bodies, _ = self.dap(Script()("initialize", {"adapterID": "vesk"})("disconnect")("initialize"))
        self.assertEqual(bodies, [event(1, "initialized"), reply(2, 1, "initialize", CAPABILITIES),
                                  event(3, "terminated"), event(4, "exited", {"exitCode": 0}),
                                  reply(5, 2, "disconnect")])

    def test_envelopes_and_ignored_messages(self):
        raw = [{"seq": "x", "type": "request", "command": "pause"},
               {"seq": 7.9, "type": "request", "command": "threads"},
               {"seq": 3, "type": "event", "event": "x"}, {"seq": 4, "type": "response"}, [1, 2],
               {"seq": 5, "type": "request"}, {"type": "request", "command": "terminate"},
               {"type": "request", "command": "restart"}]
        bodies, _ = self.dap(raw)
        self.assertEqual(bodies, [
            reply(1, 0, "pause"),
            reply(2, 7, "threads", {"threads": [{"id": 1, "name": "main"}]}),
            reply(3, 5, ""),
            # terminate, announced in the capabilities, ends the simulated program.
            event(4, "terminated"), event(5, "exited", {"exitCode": 0}), reply(6, 0, "terminate"),
            reply(7, 0, "restart")])

    def test_zero_length_and_hostile_lengths_end_the_adapter(self):
        first = frame({"seq": 1, "type": "request", "command": "threads"})
        for tail in (b"Content-Length: 0\r\n\r\n", b"Content-Length: -1\r\n\r\n{}",
                     b"Content-Length: 184467440737095516160\r\n\r\n{}", b"Content-Length: 999999999999\r\n\r\n{}"):
            with self.subTest(tail=tail):
                bodies, _ = self.dap([first + tail + frame({"seq": 2, "type": "request", "command": "threads"})])
                self.assertEqual(len(bodies), 1)

    def test_requests_of_too_many_values_fail_and_the_adapter_goes_on(self):
        s = Script()("setBreakpoints", {"source": {"path": APP}, "lines": [1] * 300000})("threads")
        bodies, _ = self.dap(s)
        self.assertEqual(bodies, [failed(1, 1, "setBreakpoints", "the request holds more than 262144 JSON values"),
                                  reply(2, 2, "threads", {"threads": [{"id": 1, "name": "main"}]})])

    def test_requests_nested_too_deep_fail_and_the_adapter_goes_on(self):
        # The request object is one of the 1000 levels the reader goes; its seq and command
        # are read around the deep part.
        deep = lambda levels: "[" * levels + "0" + "]" * levels
        fits = '{"seq":1,"type":"request","command":"threads","arguments":{"x":%s}}' % deep(998)
        too_deep = '{"arguments":{"x":%s},"seq":2,"type":"request","command":"threads"}' % deep(999)
        not_a_request = '{"seq":3,"type":"event","body":%s}' % deep(5000)
        bodies, _ = self.dap([fits, too_deep, not_a_request, {"seq": 4, "type": "request", "command": "threads"}])
        threads = {"threads": [{"id": 1, "name": "main"}]}
        self.assertEqual(bodies, [reply(1, 1, "threads", threads),
                                  failed(2, 2, "threads", "the request is nested deeper than 1000 levels"),
                                  reply(3, 4, "threads", threads)])

    def test_launch_stops_on_entry(self):
        s = Script()("launch", {"program": APP, "stopOnEntry": True})("configurationDone")
        s("launch", {"program": "C:\\w\\b.vesk", "stopOnEntry": "true"})("configurationDone")("stackTrace")
        bodies, _ = self.dap(s)
        self.assertEqual(bodies, [reply(1, 1, "launch"), stopped(2, "entry"), reply(3, 2, "configurationDone"),
                                  reply(4, 3, "launch"), reply(5, 4, "configurationDone"),
                                  reply(6, 5, "stackTrace", frame_at(1, "b.vesk", "C:\\w\\b.vesk"))])

    def test_launch_fails_naming_a_program_that_cannot_be_run(self):
        # A failed launch keeps what the last good one recorded.
        s = Script()("launch", {"program": APP})
        s("launch", {"program": ROOT + "/w/missing.vesk"})("launch", {"program": "missing.vesk"})
        s("launch", {"program": ROOT + "/w"})("launch", {})("launch", {"program": 7})
        s("launch", {"program": ROOT + "/rel.vesk/x.vesk"})("launch", {"program": APP + "\0.txt"})
        s("stackTrace")("evaluate", {"expression": "program"})
        bodies, _ = self.dap(s)
        self.assertEqual(bodies, [
            reply(1, 1, "launch"),
            failed(2, 2, "launch", "program '%s/w/missing.vesk' does not exist" % ROOT),
            failed(3, 3, "launch", "program 'missing.vesk' does not exist"),
            failed(4, 4, "launch", "program '%s/w' is not a file" % ROOT),
            failed(5, 5, "launch", 'no program to launch: "program" must name a source file'),
            failed(6, 6, "launch", 'no program to launch: "program" must name a source file'),
            failed(7, 7, "launch", "program '%s/rel.vesk/x.vesk' does not exist" % ROOT),
            # The system would read the path only up to the NUL, an existing file.
            failed(8, 8, "launch", 'no program to launch: "program" holds a NUL byte, which no file name can'),
            reply(9, 9, "stackTrace", frame_at(1, "app.vesk", APP)),
            reply(10, 10, "evaluate", {"result": json.dumps(APP), "variablesReference": 0})])

    def test_breakpoints_and_simulated_run(self):
        s = Script()
        s("setBreakpoints", {"source": {"path": APP}, "lines": [3, 0, -2]})
        s("setBreakpoints", {"source": {"path": APP}, "breakpoints": [{"line": 0}, {"line": 4}, {"line": 2.7}, {}]})
        s("setBreakpoints", {"source": {}, "lines": []})
        s("setBreakpoints", {"source": {"path": APP}, "breakpoints": [{"line": 4}, {"line": 9}], "lines": [4, 9]})
        s("launch", {"program": APP})("configurationDone")("continue")("continue")("stackTrace")
        s("continue")("next")("stackTrace")("stepOut")("stepIn")("stackTrace")
        bodies, _ = self.dap(s)
        verified = lambda *lines: {"breakpoints": [{"verified": True, "line": l} for l in lines]}
        self.assertEqual(bodies, [
            reply(1, 1, "setBreakpoints", verified(3, 0, -2)),
            reply(2, 2, "setBreakpoints", verified(4, 2)),
            reply(3, 3, "setBreakpoints", verified()),
            # Both forms of one request name the same breakpoints once.
            reply(4, 4, "setBreakpoints", verified(4, 9)),
            reply(5, 5, "launch"),
            stopped(6, "breakpoint"), reply(7, 6, "configurationDone"),
            stopped(8, "breakpoint"), reply(9, 7, "continue", {"allThreadsContinued": True}),
            event(10, "terminated"), event(11, "exited", {"exitCode": 0}),
            reply(12, 8, "continue", {"allThreadsContinued": True}),
            reply(13, 9, "stackTrace", frame_at(9, "app.vesk", APP)),
            event(14, "terminated"), event(15, "exited", {"exitCode": 0}),
            reply(16, 10, "continue", {"allThreadsContinued": True}),
            stopped(17, "step"), reply(18, 11, "next"),
            reply(19, 12, "stackTrace", frame_at(10, "app.vesk", APP)),
            stopped(20, "step"), reply(21, 13, "stepOut"), stopped(22, "step"), reply(23, 14, "stepIn"),
            reply(24, 15, "stackTrace", frame_at(11, "app.vesk", APP))])

    def test_first_stored_line_not_the_smallest(self):
        s = Script()("setBreakpoints", {"source": {"path": "rel.vesk"}, "lines": [10, 5, 7]})
        s("launch", {"program": ROOT + "/abs/rel.vesk"})("configurationDone")("continue")
        s("launch", {"program": "rel.vesk"})("configurationDone")("continue")("stackTrace")("scopes")
        bodies, _ = self.dap(s)
        self.assertEqual(bodies[1:], [
            reply(2, 2, "launch"), reply(3, 3, "configurationDone"),  # another path: no stop
            event(4, "terminated"), event(5, "exited", {"exitCode": 0}),
            reply(6, 4, "continue", {"allThreadsContinued": True}),
            reply(7, 5, "launch"), stopped(8, "breakpoint"), reply(9, 6, "configurationDone"),
            event(10, "terminated"), event(11, "exited", {"exitCode": 0}),
            reply(12, 7, "continue", {"allThreadsContinued": True}),
            reply(13, 8, "stackTrace", frame_at(10, "main.vesk", "rel.vesk")),
            reply(14, 9, "scopes", {"scopes": [{"name": "Locals", "variablesReference": 1, "expensive": False}]})])

    def test_variables_and_set_variable(self):
        s = Script()("variables", {"variablesReference": 1})("variables", {"variablesReference": 2})("variables")
        s("launch", {"program": "rel.vesk"})("setVariable", {"name": "__status__", "value": "busy"})
        s("setVariable", {"name": "n", "value": 5})("variables", {"variablesReference": 1.0})
        r = self.results(s)
        var = lambda name, value: {"name": name, "value": value, "variablesReference": 0}
        self.assertEqual(r[1], {"variables": [var("__status__", "ready")]})
        self.assertEqual(r[2], {"variables": []})
        self.assertEqual(r[3], {"variables": []})
        self.assertEqual(r[6], {"value": "", "variablesReference": 0})
        self.assertEqual(sorted(r[7]["variables"], key=lambda v: v["name"]),
                         [var("__status__", "busy"), var("n", ""), var("program", '"rel.vesk"')])

    def test_evaluate(self):
        cases = [("1 + 2 * 3", "7"), ("\"ab\" + \"c\"", "abc"), ("10 / 4.0", "2.5"), ("1 2", "1"),
                 ("let", "null"), ("\"unterminated", "null"), ("@", "null"), ("", "null"),
                 ("undefinedName", "null"), ("panic(\"boom\")", "panic(\"boom\")"),
                 ("__status__", "ready"), ("program", '"w/p.vesk"'), ("custom", "not an expression ("),
                 ("3 > 2", "true")]
        s = Script()("launch", {"program": "w/p.vesk"})("setVariable", {"name": "custom", "value": "not an expression ("})
        for expression, _ in cases:
            s("evaluate", {"expression": expression, "context": "repl"})
        r = self.results(s)
        for index, (expression, expected) in enumerate(cases):
            with self.subTest(expression=expression):
                self.assertEqual(r[index + 3], {"result": expected, "variablesReference": 0})

    def test_evaluations_out_of_time_or_memory_fail_and_the_adapter_goes_on(self):
        # Each budget is tried alone: a slow machine must not let the other one run out first
        # (86400 s is the largest time budget a launch may set; a larger one is ignored).
        endless = "(fn(): int { while (true) { } return 0 })()"
        doubling = '(fn(): int { let s: string = "x"\n while (true) { s = s + s } return 0 })()'
        # The disconnect goes only after the last answer: sent earlier, it would stop them.
        s = Script()("evaluate", {"expression": endless, "context": "repl"})("threads")
        s("launch", {"program": APP, "evaluationSeconds": 86400, "evaluationMemoryMiB": 64})
        s("evaluate", {"expression": doubling, "context": "repl"})("evaluate", {"expression": "6 * 7"})("disconnect")
        session = Session(VESK, "dap", cwd=ROOT)
        try:
            bodies = []
            for message in s.messages:
                session.send(message)
                if message["command"] != "disconnect":
                    bodies.append(session.receive(timeout=600))
            bodies += [session.receive(timeout=600) for _ in range(3)]
        finally:
            session.close()
        self.assertEqual([compact(b) for b in bodies], [
            failed(1, 1, "evaluate", "the evaluation ran longer than 5 s and was stopped"),
            reply(2, 2, "threads", {"threads": [{"id": 1, "name": "main"}]}),
            reply(3, 3, "launch"),
            failed(4, 4, "evaluate", "the evaluation used more than 64 MiB of memory and was stopped"),
            reply(5, 5, "evaluate", {"result": "42", "variablesReference": 0}),
            event(6, "terminated"), event(7, "exited", {"exitCode": 0}), reply(8, 6, "disconnect")])

    def evaluate_endlessly_then_queue(self, session, seconds):
        """Launches with a budget of `seconds`, starts an endless evaluation (seq 2) and queues
        QUEUED behind it (seq 3); the evaluation's process."""
        session.send({"seq": 1, "type": "request", "command": "launch",
                      "arguments": {"program": APP, "evaluationSeconds": seconds}})
        self.assertEqual(compact(session.receive(timeout=600)), reply(1, 1, "launch"))
        session.send({"seq": 2, "type": "request", "command": "evaluate",
                      "arguments": {"expression": "(fn(): int { while (true) { } return 0 })()", "context": "repl"}})
        children = []
        while not children:
            time.sleep(0.02)
            children = children_of(session.process.pid)
        session.send({"seq": 3, "type": "request", "command": "evaluate",
                      "arguments": {"expression": QUEUED, "context": "repl"}})
        return children[0]

    def test_disconnect_and_terminate_stop_a_running_evaluation_at_once(self):
        # With a budget of 600 s, an answer to the stop request shows that the evaluation did
        # not run out its time: its child is gone when the answer comes. Evaluations asked for
        # before the stop are refused, not run; after terminate the adapter serves as before.
        stopped_text = "the evaluation was stopped at the editor's request"
        for command in ("disconnect", "terminate"):
            with self.subTest(command=command):
                session = Session(VESK, "dap", cwd=ROOT)
                try:
                    child = self.evaluate_endlessly_then_queue(session, 600)
                    session.send({"seq": 4, "type": "request", "command": command})
                    answers = [compact(session.receive(timeout=600)) for _ in range(5)]
                    self.assertFalse(running(child), "the evaluation still runs")
                    self.assertEqual(answers, [
                        failed(2, 2, "evaluate", stopped_text), failed(3, 3, "evaluate", stopped_text),
                        event(4, "terminated"), event(5, "exited", {"exitCode": 0}), reply(6, 4, command)])
                    if command == "terminate":
                        session.send({"seq": 5, "type": "request", "command": "evaluate",
                                      "arguments": {"expression": "6 * 7", "context": "repl"}})
                        self.assertEqual(compact(session.receive(timeout=600)),
                                         reply(7, 5, "evaluate", {"result": "42", "variablesReference": 0}))
                finally:
                    self.assertEqual(session.close(), 0)
                self.assertNotIn(QUEUED_MARK, session.stderr, "the queued evaluation ran")

    def test_evaluations_sent_with_a_stop_never_run(self):
        # Sent in one piece with a disconnect or terminate while nothing runs, an evaluation is
        # refused: the stop is among the messages that have arrived when it would start.
        stopped_text = "the evaluation was stopped at the editor's request"
        for command in ("disconnect", "terminate"):
            with self.subTest(command=command):
                s = Script()("evaluate", {"expression": "6 * 7", "context": "repl"})
                s("evaluate", {"expression": QUEUED, "context": "repl"})(command)
                session = Session(VESK, "dap", cwd=ROOT)
                try:
                    session.send(s.messages[0])
                    self.assertEqual(compact(session.receive(timeout=600)),
                                     reply(1, 1, "evaluate", {"result": "42", "variablesReference": 0}))
                    faults = children_faults(session.process.pid)
                    session.process.stdin.write(b"".join(frame(m) for m in s.messages[1:]))
                    session.process.stdin.flush()
                    answers = [compact(session.receive(timeout=600)) for _ in range(4)]
                    self.assertEqual(answers, [failed(2, 2, "evaluate", stopped_text), event(3, "terminated"),
                                               event(4, "exited", {"exitCode": 0}), reply(5, 3, command)])
                    if command == "terminate":
                        # Every evaluation's process is waited for before its answer: none was
                        # started, not even one stopped before it could print.
                        self.assertEqual(children_faults(session.process.pid), faults, "an evaluation was started")
                finally:
                    self.assertEqual(session.close(), 0)
                self.assertNotIn(QUEUED_MARK, session.stderr, "the evaluation sent with the stop ran")

    def test_the_end_of_input_stops_a_running_evaluation_and_ends_the_adapter(self):
        # The editor is gone: with the largest time budget, only an adapter that stops the
        # evaluation at the end of its input ends at all. The evaluation queued behind the
        # running one is refused, its child gone with the adapter.
        gone = "the evaluation was stopped: the editor has gone (its input ended)"
        session = Session(VESK, "dap", cwd=ROOT)
        try:
            child = self.evaluate_endlessly_then_queue(session, 86400)
            session.close_input()
            answers = [compact(session.receive(timeout=600)) for _ in range(2)]
            self.assertEqual(answers, [failed(2, 2, "evaluate", gone), failed(3, 3, "evaluate", gone)])
            self.assertEqual(session.process.wait(timeout=600), 0)
            self.assertEqual(session.process.stdout.read(), b"")
            deadline = time.monotonic() + 600
            while running(child):
                self.assertLess(time.monotonic(), deadline, "the evaluation outlived the adapter")
                time.sleep(0.05)
        finally:
            self.assertEqual(session.close(), 0)
        self.assertNotIn(QUEUED_MARK, session.stderr, "the queued evaluation ran")

    def test_an_endless_recursion_fails_the_evaluation(self):
        # The depth limit is lowered so that the overflow comes long before the time budget.
        recursive = "(fn(): int { function f(n: int): int { return f(n + 1) } return f(0) })()"
        s = Script()("evaluate", {"expression": recursive, "context": "repl"})("evaluate", {"expression": "6 * 7"})
        bodies, _ = self.dap(s, env=dict(os.environ, VESK_MAX_CALL_DEPTH="500"))
        self.assertEqual(bodies, [
            failed(1, 1, "evaluate", "the evaluation could not finish: stack overflow: more than 500 nested calls"),
            reply(2, 2, "evaluate", {"result": "42", "variablesReference": 0})])

    def test_evaluations_end_with_the_adapter(self):
        # Editors end an adapter with a signal when a session stops. Its evaluation child ends
        # with it and holds none of its streams, so the editor sees the end of its output. With
        # the largest time budget, the evaluation is still running after the default 5 s.
        endless = "(fn(): int { while (true) { } return 0 })()"
        for signal_number in (signal.SIGKILL, signal.SIGTERM):
            with self.subTest(signal=signal_number):
                adapter = subprocess.Popen([VESK, "dap"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=subprocess.DEVNULL, cwd=ROOT)
                try:
                    s = Script()("launch", {"program": APP, "evaluationSeconds": 86400})
                    s("evaluate", {"expression": endless, "context": "repl"})
                    adapter.stdin.write(b"".join(frame(m) for m in s.messages))
                    adapter.stdin.flush()
                    sent = time.monotonic()
                    children = []
                    while not children:
                        time.sleep(0.02)
                        children = children_of(adapter.pid)
                    if signal_number == signal.SIGKILL:
                        time.sleep(max(0.0, 6.5 - (time.monotonic() - sent)))
                        self.assertTrue(running(children[0]), "the evaluation was stopped before 6 s")
                    os.kill(adapter.pid, signal_number)
                    output = adapter.stdout.read()  # returns only once no process holds the pipe
                    self.assertEqual([json.loads(b)["command"] for b in split_frames(output)], ["launch"])
                    adapter.wait()
                    while running(children[0]):
                        time.sleep(0.05)
                finally:
                    if adapter.poll() is None:
                        adapter.kill()
                        adapter.wait()
                    adapter.stdin.close()
                    adapter.stdout.close()

    def test_evaluated_output_and_input_stay_off_the_protocol(self):
        # What an expression prints goes to standard error; what it reads sees end of input,
        # so the frames after it are still read as requests.
        s = Script()("evaluate", {"expression": "println(\"Content-Length: 5\")"})
        s("evaluate", {"expression": "input()"})("evaluate", {"expression": "print(\"x\")"})("threads")
        bodies, err = self.dap(s)
        self.assertEqual([json.loads(b)["request_seq"] for b in bodies], [1, 2, 3, 4])
        self.assertEqual(json.loads(bodies[1])["body"]["result"], "")
        self.assertIn("Content-Length: 5\n", err)
        self.assertIn("x", err)


if __name__ == "__main__":
    VESK = main_arguments()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=1)
