// vesk lsp driven by the JSON-RPC client that VS Code's language client is built on.
// Run: VESK=path/to/vesk NODE_PATH=path/to/node_modules node --test lsp_client.test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { spawn } = require('node:child_process');
const rpc = require('vscode-jsonrpc/node');
const lsp = require('vscode-languageserver-protocol');

const VESK = process.env.VESK;
const URI = 'file:///tmp/vesk-client-test/main.vesk';
const TEXT = [
  'function add(a: int, b: int): int { return a + b }',
  'let total: int = add(1, 2)',
  'let bad: int = "text"',
  'class Point {',
  '  let x: int',
  '    function len(): int { return 1 }',
  '}',
  'let p: Point = new Point()',
  '// p.',
  '',
].join('\n');

function startServer() {
  const child = spawn(VESK, ['lsp'], { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout), new rpc.StreamMessageWriter(child.stdin));
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve({ code, stderr })));
  connection.listen();
  return { child, connection, exited };
}

function nextDiagnostics(connection) {
  return new Promise((resolve) => {
    const disposable = connection.onNotification(lsp.PublishDiagnosticsNotification.type, (params) => {
      disposable.dispose();
      resolve(params);
    });
  });
}

test('a full editor session through vscode-languageserver-protocol', async () => {
  const { child, connection, exited } = startServer();
  try {
    const init = await connection.sendRequest(lsp.InitializeRequest.type,
      { processId: process.pid, rootUri: null, capabilities: {}, workspaceFolders: null });
    assert.deepStrictEqual(init, {
      capabilities: {
        positionEncoding: 'utf-16',
        textDocumentSync: { openClose: true, change: 1, save: { includeText: true } },
        completionProvider: { triggerCharacters: ['.'], resolveProvider: false },
        hoverProvider: true, definitionProvider: true, documentSymbolProvider: true,
        documentFormattingProvider: true,
      },
      serverInfo: { name: 'Vesk Language Server', version: '1.1.0' },
    });
    await connection.sendNotification(lsp.InitializedNotification.type, {});

    let published = nextDiagnostics(connection);
    await connection.sendNotification(lsp.DidOpenTextDocumentNotification.type,
      { textDocument: { uri: URI, languageId: 'vesk', version: 1, text: TEXT } });
    let diagnostics = await published;
    assert.strictEqual(diagnostics.uri, URI);
    assert.deepStrictEqual(diagnostics.diagnostics, [{
      range: { start: { line: 2, character: 15 }, end: { line: 2, character: 21 } },
      severity: 1, code: 'E0012', source: 'vesk',
      message: "type mismatch: cannot assign value of type 'string' to variable 'bad' of type 'int'",
    }]);

    const textDocument = { uri: URI };
    const completion = await connection.sendRequest(lsp.CompletionRequest.type,
      { textDocument, position: { line: 8, character: 5 } });
    assert.deepStrictEqual(completion, [
      { label: 'x', kind: 5, detail: 'int' },
      { label: 'len', kind: 2, detail: 'function(): int' },
    ]);
    const general = await connection.sendRequest(lsp.CompletionRequest.type,
      { textDocument, position: { line: 0, character: 0 } });
    assert.strictEqual(general.length, 162);

    const hover = await connection.sendRequest(lsp.HoverRequest.type,
      { textDocument, position: { line: 1, character: 18 } });
    assert.deepStrictEqual(hover,
      { contents: { kind: 'markdown', value: '**(function)** `add`: `function(int, int): int`' } });

    const definition = await connection.sendRequest(lsp.DefinitionRequest.type,
      { textDocument, position: { line: 1, character: 18 } });
    assert.deepStrictEqual(definition,
      { uri: URI, range: { start: { line: 0, character: 0 }, end: { line: 0, character: 3 } } });
    const builtin = await connection.sendRequest(lsp.DefinitionRequest.type,
      { textDocument, position: { line: 100, character: 0 } });
    assert.strictEqual(builtin, null);

    const symbols = await connection.sendRequest(lsp.DocumentSymbolRequest.type, { textDocument });
    assert.deepStrictEqual(symbols.map((s) => [s.name, s.kind, s.children && s.children.map((c) => c.name)]),
      [['add', 12, undefined], ['total', 13, undefined], ['bad', 13, undefined], ['Point', 5, ['len']],
        ['p', 13, undefined]]);

    const edits = await connection.sendRequest(lsp.DocumentFormattingRequest.type,
      { textDocument, options: { tabSize: 2, insertSpaces: true } });
    assert.strictEqual(edits.length, 1);
    assert.deepStrictEqual(edits[0].range, { start: { line: 0, character: 0 }, end: { line: 11, character: 0 } });
    assert.ok(edits[0].newText.includes('\n    let x: int\n'));

    published = nextDiagnostics(connection);
    await connection.sendNotification(lsp.DidChangeTextDocumentNotification.type,
      { textDocument: { uri: URI, version: 2 }, contentChanges: [{ text: 'let fine: int = 1\n' }] });
    diagnostics = await published;
    assert.deepStrictEqual(diagnostics.diagnostics, []);

    await assert.rejects(connection.sendRequest('workspace/unknownThing', {}),
      (error) => error instanceof rpc.ResponseError && error.code === rpc.ErrorCodes.MethodNotFound);
    await connection.sendNotification('workspace/unknownNotification', {});

    published = nextDiagnostics(connection);
    await connection.sendNotification(lsp.DidCloseTextDocumentNotification.type, { textDocument });
    assert.deepStrictEqual(await published, { uri: URI, diagnostics: [] });

    assert.strictEqual(await connection.sendRequest(lsp.ShutdownRequest.type), null);
  } finally {
    connection.dispose();
    child.stdin.end(); // a failed assertion must not leave the server waiting for input
  }
  const { code, stderr } = await exited;
  assert.strictEqual(code, 0);
  assert.strictEqual(stderr, '');
});

// VS Code counts characters in UTF-16 code units and says so; a client that offers UTF-8 gets it.
test('positions after emoji in both encodings', async () => {
  const text = 'let late: int = 1\nprint("\u{1F600}\u{1F600}\u{1F600}\u{1F600}", late)\n/* \u{1F600} */ let bad: int = "x"\n';
  for (const [encodings, onLate, bad] of [[['utf-16'], 18, [24, 27]], [['utf-8', 'utf-16'], 26, [26, 29]]]) {
    const { child, connection, exited } = startServer();
    try {
      const init = await connection.sendRequest(lsp.InitializeRequest.type, {
        processId: process.pid, rootUri: null, workspaceFolders: null,
        capabilities: { general: { positionEncodings: encodings } },
      });
      assert.strictEqual(init.capabilities.positionEncoding, encodings[0]);
      const published = nextDiagnostics(connection);
      await connection.sendNotification(lsp.DidOpenTextDocumentNotification.type,
        { textDocument: { uri: URI, languageId: 'vesk', version: 1, text } });
      const diagnostics = (await published).diagnostics;
      assert.deepStrictEqual(diagnostics.map((d) => d.range),
        [{ start: { line: 2, character: bad[0] }, end: { line: 2, character: bad[1] } }]);
      const hover = await connection.sendRequest(lsp.HoverRequest.type,
        { textDocument: { uri: URI }, position: { line: 1, character: onLate } });
      assert.deepStrictEqual(hover, { contents: { kind: 'markdown', value: '**(variable)** `late`: `int`' } });
      assert.strictEqual(await connection.sendRequest(lsp.ShutdownRequest.type), null);
    } finally {
      connection.dispose();
      child.stdin.end();
    }
    assert.strictEqual((await exited).code, 0);
  }
});
