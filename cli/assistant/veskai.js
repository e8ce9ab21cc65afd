#!/usr/bin/env node
// VeskAI, the assistant that `vesk ai` starts. No assistant service is configured in this
// build: `doctor` checks the installation and `explain` explains the diagnostics of a file
// locally; `chat` and `fix` need a service and say so.
'use strict';

const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

// The build puts this script at <folder of vesk>/VeskAI/bin/veskai.js.
function findVesk() {
    const beside = path.resolve(__dirname, '..', '..', 'vesk');
    return fs.existsSync(beside) ? beside : 'vesk';
}

// Runs vesk with an argument vector (no shell) and captures its output.
function runVesk(args) {
    const vesk = findVesk();
    const result = spawnSync(vesk, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
    return { vesk, status: result.status, signal: result.signal, error: result.error,
             stdout: result.stdout || '', stderr: result.stderr || '' };
}

const EXPLANATIONS = {
    E0001: 'A "/*" comment is never closed by "*/"; everything after it was read as comment.',
    E0002: 'A character that Vesk does not use outside strings and comments ("#", "$", "?", a single quote, a lone "&" or "|", any non-ASCII byte). Negation is spelled "not".',
    E0003: 'A string literal has no closing double quote before the end of the file.',
    E0005: 'The parser expected the start of an expression (a name, literal, "(" or "[") and found another token.',
    E0010: 'Every variable needs an explicit type: write "let name: type = value".',
    E0011: 'A variable name is missing after "let" or in a destructuring pattern.',
    E0012: 'The value\'s type does not fit the declared type of the variable or the assignment target.',
    E0013: 'A type name was expected here (int, string, float, Boolean or a class name).',
    E0014: 'The type name is not known: it is neither a built-in type nor a declared class.',
    E0015: 'The name is already defined in this scope; pick another name or assign to the existing one.',
    E0016: 'The condition of an "if" or "while" must be a Boolean.',
    E0017: 'The name is not declared in any enclosing scope; check the spelling or declare it first.',
    E0020: 'Functions must declare their return type, for example ": void" or ": int".',
    E0021: 'A parameter name was expected in the parameter list.',
    E0022: 'A function name was expected after "function" (or "fn").',
    E0023: 'The returned value does not fit the function\'s declared return type.',
    E0024: 'Only functions and classes can be called; this value has another type.',
    E0025: 'A function with a return type can reach its end without returning a value.',
    E0026: 'Division or modulo by zero.',
    E0027: 'A list index is outside the list.',
    E0030: 'A class name was expected after "class".',
    E0031: 'Inside a class body only fields and methods may appear.',
    E0040: 'A loop variable name was expected in "foreach".',
    E0041: 'A switch block holds only "case" and "default" clauses.',
    E0042: '"break" is only allowed inside a loop or a switch.',
    E0043: '"continue" is only allowed inside a loop.',
    E0050: 'A module name was expected after "use".',
    E0051: 'The module named by "use" does not exist or its file cannot be read.',
    E0060: 'A member name or index was expected after ".".',
    E0061: 'A class name was expected after "new".',
    E0070: 'A match block holds only "case" arms.',
    E0080: 'A block was expected after "try", or an annotation other than "@test" was used.',
    E0081: 'A block was expected after the catch clause.',
    E0082: 'A block was expected after "finally".',
    E0083: 'A "try" needs a "catch" or a "finally" block.',
    E1001: 'A required token is missing here (a parenthesis, bracket, brace, colon or keyword); the message names it.',
    E1002: 'A statement must end with a new line or a semicolon.',
    E9000: 'The program stopped on a failure inside the runtime; the message tells what failed.',
    E9001: 'An assert call failed.',
    E9002: 'The program called panic.',
};

const HEADING = /^(error|warning)\[([A-Za-z0-9]+)\]: (.*)$/;
const POSITION = /^ *--> (.*)$/;

function printUsage(out) {
    out.write('Usage: vesk ai <subcommand> [arguments]\n\n' +
        'Subcommands:\n' +
        '  doctor          Check the Vesk installation and Node.js\n' +
        '  explain <file>  Check a file and explain each diagnostic found\n' +
        '  chat            Talk to the assistant service (not configured)\n' +
        '  fix <file>      Let the assistant service fix a file (not configured)\n');
}

function doctor() {
    let healthy = true;
    console.log('VeskAI doctor');
    console.log(`  Node.js: ${process.version}`);
    const result = runVesk(['version']);
    if (result.error || result.status !== 0) {
        healthy = false;
        const why = result.error ? result.error.message : `exit status ${result.status}`;
        console.log(`  vesk: not working (${result.vesk}: ${why})`);
    } else {
        console.log(`  vesk: ${result.stdout.split('\n')[0]} (${result.vesk})`);
    }
    console.log('  assistant service: not configured (chat and fix are unavailable)');
    console.log(healthy ? 'The installation is working.' : 'The installation has problems.');
    return healthy ? 0 : 1;
}

function explain(file) {
    if (file === undefined) {
        process.stderr.write('Error: missing file argument. Usage: vesk ai explain <file.vesk>\n');
        return 1;
    }
    const result = runVesk(['check', file]);
    if (result.error) {
        process.stderr.write(`Error: could not run vesk: ${result.error.message}\n`);
        return 1;
    }
    if (result.status === 0) {
        console.log(`No diagnostics: '${file}' passed the static check.`);
        return 0;
    }
    const found = [];
    const lines = result.stdout.split('\n');
    for (let i = 0; i < lines.length; i++) {
        const heading = HEADING.exec(lines[i]);
        if (!heading)
            continue;
        const position = i + 1 < lines.length ? POSITION.exec(lines[i + 1]) : null;
        found.push({ code: heading[2], message: heading[3], where: position ? position[1] : '' });
    }
    if (found.length === 0) {
        // Nothing to explain: the file could not be read, or vesk failed some other way.
        process.stderr.write(result.stderr);
        process.stdout.write(result.stdout);
        return 1;
    }
    for (const diagnostic of found) {
        const where = diagnostic.where ? ` at ${diagnostic.where}` : '';
        console.log(`${diagnostic.code}${where}: ${diagnostic.message}`);
        console.log(`  ${EXPLANATIONS[diagnostic.code] || 'No explanation is known for this code.'}`);
    }
    console.log(`${found.length} diagnostic${found.length === 1 ? '' : 's'} explained.`);
    return 0;
}

function unavailable(subcommand) {
    process.stderr.write(`VeskAI: no assistant service is configured, so '${subcommand}' is not available.\n`);
    return 1;
}

function main(args) {
    const [subcommand, ...rest] = args;
    switch (subcommand) {
    case undefined:
    case 'help':
    case '--help':
        printUsage(process.stdout);
        return 0;
    case 'doctor':
        return doctor();
    case 'explain':
        return explain(rest[0]);
    case 'chat':
    case 'fix':
        return unavailable(subcommand);
    default:
        process.stderr.write(`VeskAI: unknown subcommand '${subcommand}'\n`);
        printUsage(process.stderr);
        return 1;
    }
}

process.exitCode = main(process.argv.slice(2));
