/*
 * Holds the browser runtime as one constant JavaScript text and hands it out unchanged. In that
 * script, reading a signal inside an effect subscribes the effect, and setting a different value
 * runs its subscribers at once. Each run first calls the last cleanup, disposes the effects made
 * by the previous run and drops its subscriptions, so dependencies are collected afresh. The DOM
 * builders wrap their live parts in such effects, while router and mount supply the outermost
 * owners. Owner and active effect are shared variables, restored in finally blocks so that a
 * throwing callback cannot leave them wrong.
 */
#include "web/BrowserRuntime.h"

namespace vesk {

namespace {

// Every effect belongs to the owner that was current when it was made: the run of an
// enclosing effect (a `when` branch, a list rendering, a reactive child), a router view or
// a mount. Disposing an owner disposes its effects, and a disposed effect leaves every
// signal it subscribed to, so replaced content stops reacting and costs nothing later.
constexpr std::string_view RUNTIME = R"JS(/*
 * Vesk Web Micro-Reactive Runtime
 * Direct Browser Execution - Zero External Dependencies
 */
(function (global) {
  'use strict';

  let activeEffect = null;
  let currentOwner = null;

  class Signal {
    constructor(value) {
      this._val = value;
      this._subscribers = new Set();
    }
    get() {
      if (activeEffect) {
        this._subscribers.add(activeEffect.run);
        activeEffect.sources.add(this);
      }
      return this._val;
    }
    set(newVal) {
      if (this._val === newVal) return;
      this._val = newVal;
      this.notify();
    }
    notify() {
      const subscribers = Array.from(this._subscribers);
      for (const run of subscribers) run();
    }
  }

  function createOwner() {
    return { effects: [] };
  }

  function disposeOwner(owner) {
    const effects = owner.effects;
    owner.effects = [];
    for (let i = effects.length - 1; i >= 0; i--) effects[i].dispose();
  }

  // Runs fn with owner collecting the effects it makes, reading no signal on behalf of the caller.
  function runOwned(owner, fn) {
    const previousOwner = currentOwner;
    const previousEffect = activeEffect;
    currentOwner = owner;
    activeEffect = null;
    try {
      return fn();
    } finally {
      currentOwner = previousOwner;
      activeEffect = previousEffect;
    }
  }

  function reactive(target) {
    if (typeof target !== 'object' || target === null) return target;
    const signals = new Map();
    return new Proxy(target, {
      get(obj, key) {
        if (typeof key === 'symbol') return Reflect.get(obj, key);
        let signal = signals.get(key);
        if (!signal) {
          signal = new Signal(obj[key]);
          signals.set(key, signal);
        }
        return signal.get();
      },
      set(obj, key, value) {
        obj[key] = value;
        if (typeof key === 'symbol') return true;
        let signal = signals.get(key);
        if (!signal) {
          signal = new Signal(value);
          signals.set(key, signal);
        }
        signal.set(value);
        return true;
      }
    });
  }

  function effect(fn) {
    const record = { run: null, dispose: null, sources: new Set(), owned: createOwner(), cleanup: null, disposed: false };
    const unsubscribe = () => {
      for (const signal of record.sources) signal._subscribers.delete(record.run);
      record.sources.clear();
    };
    const releaseOwned = () => {
      if (record.owned.effects.length) disposeOwner(record.owned);
    };
    record.run = function () {
      if (record.disposed) return;
      if (typeof record.cleanup === 'function') record.cleanup();
      releaseOwned();
      unsubscribe();
      const previousEffect = activeEffect;
      const previousOwner = currentOwner;
      activeEffect = record;
      currentOwner = record.owned;
      try {
        record.cleanup = fn();
      } finally {
        activeEffect = previousEffect;
        currentOwner = previousOwner;
      }
    };
    record.dispose = function () {
      if (record.disposed) return;
      record.disposed = true;
      unsubscribe();
      releaseOwned();
      const cleanup = record.cleanup;
      record.cleanup = null;
      if (typeof cleanup === 'function') cleanup();
    };
    if (currentOwner) currentOwner.effects.push(record);
    record.run();
    return record.dispose;
  }

  // A component's live props. `settle` takes a copy of what the parent gave (reading a getter
  // prop reads the parent's state, so the effect follows it) and returns every parameter with
  // its default applied; the values are stored where the component's later code reads them.
  function props(given, settle) {
    const live = reactive({});
    effect(() => {
      const values = settle(Object.assign({}, given));
      for (const key of Object.keys(values)) live[key] = values[key];
    });
    return live;
  }

  // The current values of a reactive object, read without following them.
  function peek(live) {
    return runOwned(currentOwner, () => Object.assign({}, live));
  }

  function applyProperty(el, key, value) {
    if (key === 'class' || key === 'className') {
      el.className = value ? value : '';
    } else if (key === 'value') {
      el.value = (value === null || value === undefined) ? '' : value;
    } else if (key === 'checked' || key === 'disabled') {
      el[key] = !!value;
    } else {
      return false;
    }
    return true;
  }

  function appendChild(el, child) {
    if (typeof child === 'function') {
      let slot = null;
      effect(() => {
        const res = child();
        if (res instanceof Node) {
          if (slot && slot.parentNode) slot.parentNode.replaceChild(res, slot);
          else el.appendChild(res);
          slot = res;
        } else {
          const content = (res === null || res === undefined) ? '' : String(res);
          if (!slot) {
            slot = document.createTextNode(content);
            el.appendChild(slot);
          } else {
            slot.textContent = content;
          }
        }
      });
    } else if (child instanceof Node) {
      el.appendChild(child);
    } else if (Array.isArray(child)) {
      for (const entry of child) appendChild(el, entry);
    } else if (child !== null && child !== undefined) {
      el.appendChild(document.createTextNode(String(child)));
    }
  }

  function element(tag, attrs = {}, children = []) {
    const el = document.createElement(tag);
    for (const key of Object.keys(attrs || {})) {
      const val = attrs[key];
      if (key.startsWith('on') && typeof val === 'function') {
        el.addEventListener(key.slice(2).toLowerCase(), val);
      } else if (typeof val === 'function') {
        effect(() => {
          const res = val();
          if (applyProperty(el, key, res)) return;
          if (res === false || res === null || res === undefined) el.removeAttribute(key);
          else el.setAttribute(key, res);
        });
      } else if (!applyProperty(el, key, val)) {
        el.setAttribute(key, val);
      }
    }
    for (const child of children || []) appendChild(el, child);
    return el;
  }

  function text(fn) {
    const node = document.createTextNode('');
    effect(() => {
      const value = typeof fn === 'function' ? fn() : fn;
      node.textContent = (value === null || value === undefined) ? '' : String(value);
    });
    return node;
  }

  // The nodes that stand for rendered content: a node itself, the entries of an array in
  // order, a live text for a function, a text for any other value, nothing for null.
  function toNodes(content, nodes) {
    if (content === null || content === undefined) return nodes;
    if (content instanceof Node) nodes.push(content);
    else if (Array.isArray(content)) for (const entry of content) toNodes(entry, nodes);
    else if (typeof content === 'function') nodes.push(text(content));
    else nodes.push(document.createTextNode(String(content)));
    return nodes;
  }

  function detach(nodes) {
    for (const node of nodes) if (node.parentNode) node.parentNode.removeChild(node);
  }

  function when(condFn, thenFn, elseFn) {
    const anchor = document.createComment('vesk-when');
    let shown = [];
    effect(() => {
      const content = condFn() ? (thenFn ? thenFn() : null) : (elseFn ? elseFn() : null);
      const nodes = toNodes(content, []);
      detach(shown);
      shown = nodes;
      if (nodes.length === 0) return;
      if (anchor.parentNode) {
        for (const node of nodes) anchor.parentNode.insertBefore(node, anchor);
        return;
      }
      queueMicrotask(() => {
        if (!anchor.parentNode || shown !== nodes) return;
        for (const node of nodes) if (!node.parentNode) anchor.parentNode.insertBefore(node, anchor);
      });
    });
    return anchor;
  }

  function forEach(itemsFn, renderFn) {
    const wrapper = document.createElement('vesk-list');
    wrapper.style.display = 'contents';
    const marker = document.createComment('vesk-for');
    wrapper.appendChild(marker);
    let rendered = [];
    effect(() => {
      const result = itemsFn() || [];
      const items = Array.isArray(result) ? result : Array.from(result);
      detach(rendered);
      rendered = [];
      const fragment = document.createDocumentFragment();
      for (let index = 0; index < items.length; index++) {
        for (const node of toNodes(renderFn(items[index], index), [])) {
          rendered.push(node);
          fragment.appendChild(node);
        }
      }
      if (marker.parentNode) marker.parentNode.insertBefore(fragment, marker.nextSibling);
    });
    return wrapper;
  }

  function router(routes, defaultRoute = '/') {
    const outlet = document.createElement('div');
    outlet.className = 'vesk-router-outlet';
    const lookup = (path) => Object.prototype.hasOwnProperty.call(routes, path) ? routes[path] : undefined;
    let viewOwner = null;
    const navigate = () => {
      let path = global.location.hash.replace(/^#/, '') || defaultRoute;
      if (!path.startsWith('/')) path = '/' + path;
      const view = lookup(path) || lookup('*') || lookup(defaultRoute);
      if (viewOwner) disposeOwner(viewOwner);
      viewOwner = createOwner();
      while (outlet.firstChild) outlet.removeChild(outlet.firstChild);
      if (!view) return;
      const content = runOwned(viewOwner, () => typeof view === 'function' ? view() : view);
      for (const node of toNodes(content, [])) outlet.appendChild(node);
    };
    global.addEventListener('hashchange', navigate);
    global.addEventListener('DOMContentLoaded', navigate);
    setTimeout(navigate, 0);
    return outlet;
  }

  function mount(selector, component) {
    const mountStep = () => {
      const root = typeof selector === 'string' ? document.querySelector(selector) : selector;
      if (!root) {
        console.error('Mount target not found:', selector);
        return;
      }
      while (root.firstChild) root.removeChild(root.firstChild);
      const content = runOwned(createOwner(), () => typeof component === 'function' ? component() : component);
      for (const node of toNodes(content, [])) root.appendChild(node);
    };
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', mountStep);
    else mountStep();
  }

  global.vesk = { reactive, effect, props, peek, element, text, when, forEach, router, mount };
})(typeof window !== 'undefined' ? window : globalThis);

// Standard Browser & API Helpers
const browser = {
  get location() { return window.location; },
  storage: {
    get(key) { return localStorage.getItem(key); },
    set(key, val) { localStorage.setItem(key, typeof val === 'string' ? val : JSON.stringify(val)); },
    remove(key) { localStorage.removeItem(key); }
  }
};
const API = {
  get(url) { return fetch(url).then((response) => response.json()); },
  post(url, data) {
    return fetch(url, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(data)
    }).then((response) => response.json());
  }
};

)JS";

} // namespace

// The view refers to static storage, so it stays valid for the whole run and needs no copy. When
// editing the script, keep the raw string's closing sequence out of it. notify must loop over a
// copy of the subscribers, because each run removes and re-adds itself in the set. Signals compare
// with ===, so pushing to a stored array runs nothing until a new array is assigned. A `when`
// anchor has no parent while its first content is made; the microtask inserts that content once
// the caller has attached the anchor, unless a later run has replaced it.
std::string_view browserRuntimeText() { return RUNTIME; }

} // namespace vesk
