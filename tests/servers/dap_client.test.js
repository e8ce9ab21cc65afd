// vesk dap driven by the DebugClient of VS Code's debug adapter test support.
// Run: VESK=path/to/vesk NODE_PATH=path/to/node_modules node --test dap_client.test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { DebugClient } = require('@vscode/debugadapter-testsupport');

const VESK = process.env.VESK;
// launch needs a program file that exists.
const FOLDER = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-dap-client-'));
const PROGRAM = path.join(FOLDER, 'app.vesk');
fs.writeFileSync(PROGRAM, 'println("app")\n');
test.after(() => fs.rmSync(FOLDER, { recursive: true, force: true }));

async function withClient(body) {
  const client = new DebugClient(VESK, 'dap', 'vesk');
  client.defaultTimeout = 20000; // sanitizer builds start slowly
  await client.start();
  try {
    await body(client);
  } finally {
    await client.stop();
  }
}

test('initialize announces the capabilities after the initialized event', () => withClient(async (client) => {
  const initialized = client.waitForEvent('initialized');
  const response = await client.initializeRequest();
  await initialized;
  assert.deepStrictEqual(response.body, {
    supportsConfigurationDoneRequest: true, supportsFunctionBreakpoints: false,
    supportsConditionalBreakpoints: false, supportsHitConditionalBreakpoints: false,
    supportsEvaluateForHovers: true, supportsStepBack: false, supportsSetVariable: true,
    supportsTerminateRequest: true,
  });
}));

test('breakpoints, stops, stack traces and steps', () => withClient(async (client) => {
  await client.hitBreakpoint({ program: PROGRAM }, { path: PROGRAM, line: 4 });
  const threads = await client.threadsRequest();
  assert.deepStrictEqual(threads.body.threads, [{ id: 1, name: 'main' }]);

  const more = await client.setBreakpointsRequest({ source: { path: PROGRAM }, breakpoints: [{ line: 4 }, { line: 9 }] });
  assert.deepStrictEqual(more.body.breakpoints, [{ verified: true, line: 4 }, { verified: true, line: 9 }]);
  await Promise.all([client.continueRequest({ threadId: 1 }), client.assertStoppedLocation('breakpoint', { path: PROGRAM, line: 9 })]);

  await Promise.all([client.nextRequest({ threadId: 1 }), client.assertStoppedLocation('step', { line: 10 })]);
  await Promise.all([client.stepInRequest({ threadId: 1 }), client.assertStoppedLocation('step', { line: 11 })]);
  const out = await Promise.all([client.stepOutRequest({ threadId: 1 }), client.assertStoppedLocation('step', { line: 11 })]);
  assert.deepStrictEqual(out[1].body, {
    stackFrames: [{ id: 1, name: 'main', line: 11, column: 1, source: { name: 'app.vesk', path: PROGRAM } }],
    totalFrames: 1,
  });

  const scopes = await client.scopesRequest({ frameId: 1 });
  assert.deepStrictEqual(scopes.body.scopes, [{ name: 'Locals', variablesReference: 1, expensive: false }]);

  const terminated = client.waitForEvent('terminated');
  const exited = client.waitForEvent('exited');
  const cont = await client.continueRequest({ threadId: 1 });
  assert.deepStrictEqual(cont.body, { allThreadsContinued: true });
  await terminated;
  assert.deepStrictEqual((await exited).body, { exitCode: 0 });
}));

test('stop on entry', () => withClient(async (client) => {
  // The adapter decides where to stop when configuration is done, so launch goes first.
  await client.launch({ program: PROGRAM, stopOnEntry: true });
  await Promise.all([client.configurationDoneRequest(), client.assertStoppedLocation('entry', { path: PROGRAM, line: 1 })]);
}));

test('evaluate, variables and setVariable', () => withClient(async (client) => {
  await Promise.all([client.configurationSequence(), client.launch({ program: PROGRAM })]);
  const evaluate = async (expression) => (await client.evaluateRequest({ expression, context: 'repl' })).body;
  assert.deepStrictEqual(await evaluate('(1 + 2) * 4'), { result: '12', variablesReference: 0 });
  assert.strictEqual((await evaluate('2.5 * 2')).result, '5.0');
  assert.strictEqual((await evaluate('__status__')).result, 'ready');
  assert.strictEqual((await evaluate('program')).result, JSON.stringify(PROGRAM));
  assert.strictEqual((await evaluate('1 +')).result, 'null');
  assert.strictEqual((await evaluate('println("to stderr")')).result, 'null');

  const set = await client.setVariableRequest({ variablesReference: 1, name: 'answer', value: '42' });
  assert.deepStrictEqual(set.body, { value: '42', variablesReference: 0 });
  assert.strictEqual((await evaluate('answer')).result, '42');
  const variables = await client.variablesRequest({ variablesReference: 1 });
  assert.deepStrictEqual(variables.body.variables.map((v) => [v.name, v.value]).sort(),
    [['__status__', 'ready'], ['answer', '42'], ['program', JSON.stringify(PROGRAM)]]);

  const terminated = client.waitForEvent('terminated');
  const response = await client.terminateRequest({});
  assert.strictEqual(response.success, true);
  await terminated;
}));

test('a launch of a missing program fails naming it', () => withClient(async (client) => {
  const missing = path.join(FOLDER, 'missing.vesk');
  await client.initializeRequest();
  await assert.rejects(client.launchRequest({ program: missing }),
    (error) => error.message === `'launch' failed: program '${missing}' does not exist`);
  const threads = await client.threadsRequest();
  assert.deepStrictEqual(threads.body.threads, [{ id: 1, name: 'main' }]);
}));

test('an endless evaluation fails and the adapter still answers, disconnect included', async () => {
  const client = new DebugClient(VESK, 'dap', 'vesk');
  client.defaultTimeout = 20000;
  await client.start();
  try {
    await Promise.all([client.configurationSequence(), client.launch({ program: PROGRAM })]);
    await assert.rejects(
      client.evaluateRequest({ expression: '(fn(): int { while (true) { } return 0 })()', context: 'repl' }),
      (error) => error.message === "'evaluate' failed: the evaluation ran longer than 5 s and was stopped");
    assert.strictEqual((await client.evaluateRequest({ expression: '6 * 7', context: 'repl' })).body.result, '42');
    const disconnected = await client.disconnectRequest({});
    assert.strictEqual(disconnected.success, true);
  } finally {
    client.stopAdapter(); // disconnect has ended the adapter; a second one would go unanswered
  }
});

// The editor's Stop while an evaluation runs under a budget of 600 s: the evaluation fails at
// once, then the session ends; the client waits longer than the budget, so only an adapter
// that stops the evaluation answers in this order.
for (const command of ['disconnect', 'terminate']) {
  test(`${command} stops a running evaluation and is answered`, async () => {
    const client = new DebugClient(VESK, 'dap', 'vesk');
    client.defaultTimeout = 700000;
    await client.start();
    try {
      await Promise.all([client.configurationSequence(), client.launch({ program: PROGRAM, evaluationSeconds: 600 })]);
      const order = [];
      const evaluation = client.evaluateRequest({ expression: '(fn(): int { while (true) { } return 0 })()', context: 'repl' })
        .then(() => order.push('evaluated'), (error) => order.push(error.message));
      const terminated = client.waitForEvent('terminated').then(() => order.push('terminated'));
      const stop = command === 'disconnect' ? client.disconnectRequest({}) : client.terminateRequest({});
      await Promise.all([evaluation, terminated, stop.then((response) => order.push(`${command} ${response.success}`))]);
      assert.deepStrictEqual(order, [
        "'evaluate' failed: the evaluation was stopped at the editor's request", 'terminated', `${command} true`]);
      if (command === 'terminate') {
        // The adapter goes on: a later request gets its answer.
        assert.strictEqual((await client.evaluateRequest({ expression: '6 * 7', context: 'repl' })).body.result, '42');
      }
    } finally {
      client.stopAdapter();
    }
  });
}

// The processes whose parent is `pid`.
function childrenOf(pid) {
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue;
    }
    if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid) found.push(Number(entry));
  }
  return found;
}

// True while `pid` exists and is no zombie.
function isRunning(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The editor goes away while an evaluation runs under the largest budget: the end of the
// adapter's input ends the evaluation and the adapter with it, long before the budget would.
test('the end of input stops a running evaluation and ends the adapter', async () => {
  const client = new DebugClient(VESK, 'dap', 'vesk');
  client.defaultTimeout = 700000;
  await client.start();
  const adapter = client._adapterProcess;
  const exited = new Promise((resolve) => adapter.on('exit', (code, signal) => resolve({ code, signal })));
  try {
    await Promise.all([client.configurationSequence(), client.launch({ program: PROGRAM, evaluationSeconds: 86400 })]);
    const evaluation = client.evaluateRequest({ expression: '(fn(): int { while (true) { } return 0 })()', context: 'repl' })
      .then(() => 'evaluated', (error) => error.message);
    let children = [];
    while (children.length === 0) {
      await sleep(20);
      children = childrenOf(adapter.pid);
    }
    adapter.stdin.end();
    assert.strictEqual(await evaluation, "'evaluate' failed: the evaluation was stopped: the editor has gone (its input ended)");
    assert.deepStrictEqual(await exited, { code: 0, signal: null });
    const deadline = Date.now() + 600000;
    while (isRunning(children[0])) {
      assert.ok(Date.now() < deadline, 'the evaluation outlived the adapter');
      await sleep(50);
    }
  } finally {
    client.stopAdapter();
  }
});
