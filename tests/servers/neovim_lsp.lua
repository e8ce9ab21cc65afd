-- vesk lsp driven by Neovim's built-in LSP client, headless:
--   VESK=path/to/vesk nvim --headless --clean -c "luafile neovim_lsp.lua"
-- Exits 0 when diagnostics appear, hover and definition answer and formatting applies.
local failures = {}
local function check(condition, what)
  if not condition then table.insert(failures, what) end
end

local function run()
  local path = vim.fn.tempname() .. '.vesk'
  vim.fn.writefile({
    'function add(a: int, b: int): int { return a + b }',
    'let total: int = add(1, 2)',
    'let bad: int = "text"',
    'function f(): void {',
    'println(total)',
    '}',
    'print("\u{1F600}\u{1F600}\u{1F600}\u{1F600}", total)',
    '/* \u{1F600} */ let worse: int = "x"',
  }, path)
  vim.cmd('edit ' .. path)
  local buf = vim.api.nvim_get_current_buf()
  local client_id = vim.lsp.start_client({ name = 'vesk', cmd = { os.getenv('VESK'), 'lsp' },
                                           root_dir = vim.fn.fnamemodify(path, ':h') })
  check(client_id ~= nil, 'the client starts')
  vim.lsp.buf_attach_client(buf, client_id)

  check(vim.wait(30000, function() return #vim.diagnostic.get(buf) > 0 end, 50), 'diagnostics appear')
  local diagnostic = vim.diagnostic.get(buf)[1] or {}
  check(diagnostic.lnum == 2 and diagnostic.col == 15, 'the diagnostic is on line 3, column 16')
  check(diagnostic.source == 'vesk' and diagnostic.severity == vim.diagnostic.severity.ERROR, 'an error from vesk')
  check(type(diagnostic.message) == 'string' and diagnostic.message:find('type mismatch', 1, true) ~= nil,
        'the message: ' .. tostring(diagnostic.message))
  -- Neovim counts UTF-16 units on the wire and turns them into byte columns: after an emoji
  -- (2 units, 4 bytes) the string literal starts at byte 28 of its line.
  local after_emoji = vim.diagnostic.get(buf, { lnum = 7 })[1] or {}
  check(after_emoji.col == 28 and after_emoji.end_col == 31,
        'the diagnostic after an emoji: ' .. vim.inspect({ after_emoji.col, after_emoji.end_col }))

  local uri = vim.uri_from_bufnr(buf)
  local at = { textDocument = { uri = uri }, position = { line = 1, character = 18 } }
  local hover = vim.lsp.buf_request_sync(buf, 'textDocument/hover', at, 30000) or {}
  local hovered = hover[client_id] and hover[client_id].result
  check(hovered and hovered.contents.value == '**(function)** `add`: `function(int, int): int`', 'hover answers')

  -- The cursor on `total` after four emoji (byte 26 of line 7); Neovim sends its UTF-16 column.
  vim.api.nvim_win_set_cursor(0, { 7, 26 })
  local after = vim.lsp.util.make_position_params()
  check(after.position.character == 18, 'the cursor in UTF-16 units: ' .. after.position.character)
  local hover_after = vim.lsp.buf_request_sync(buf, 'textDocument/hover', after, 30000) or {}
  local hovered_after = hover_after[client_id] and hover_after[client_id].result
  check(hovered_after and hovered_after.contents.value == '**(variable)** `total`: `int`',
        'hover after emoji: ' .. vim.inspect(hovered_after))

  local definition = vim.lsp.buf_request_sync(buf, 'textDocument/definition', at, 30000) or {}
  local location = definition[client_id] and definition[client_id].result
  check(location and location.uri == uri and location.range.start.line == 0 and location.range['end'].character == 3,
        'definition answers')

  vim.lsp.buf.formatting_sync(nil, 30000)
  local lines = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
  check(lines[5] == '    println(total)' and #lines == 8, 'formatting applies: ' .. vim.inspect(lines))

  vim.lsp.stop_client(client_id)
  check(vim.wait(30000, function() return vim.lsp.client_is_stopped(client_id) end, 50), 'the server stops')
  os.remove(path)
end

local ok, err = pcall(run)
if not ok then table.insert(failures, 'error: ' .. tostring(err)) end
if #failures > 0 then
  io.stderr:write('neovim LSP test failed:\n  ' .. table.concat(failures, '\n  ') .. '\n')
  vim.cmd('cquit 1')
else
  io.stdout:write('neovim LSP test passed\n')
  vim.cmd('qall!')
end
