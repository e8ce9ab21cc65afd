"""A project of the vsm benchmarks: made by vsm new, with one dependency on the
test registry fixture, and a per-user folder of its own."""
import os
import subprocess


def new_project(vsm, registry, root, dependency):
    """The project folder and the environment to run vsm in; `dependency` is the name it depends on ("^1")."""
    env = dict(os.environ, VESK_HOME=os.path.join(root, "home"), VSM_REGISTRY=registry.url)
    env.pop("VSM_OFFLINE", None)
    subprocess.run([vsm, "new", "app"], cwd=root, env=env, check=True, capture_output=True)
    project = os.path.join(root, "app")
    with open(os.path.join(project, "vesk.toml"), "a") as f:
        f.write(f'[dependencies]\n{dependency} = "^1"\n')
    return project, env
